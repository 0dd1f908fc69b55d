// What a listing command prints: plain columns for people, a JSON array of objects for scripts.
#pragma once

#include "server/admin/Namespace.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace tolvane::server::admin
{

class AdminTable
{
public:
    // Column names are also the JSON keys.
    explicit AdminTable(QStringList columns) : columns_(std::move(columns)) {}
    // One value per column: numbers stay numbers in JSON, a null QVariant is JSON's null ("-").
    void add(QVariantList row) { rows_.push_back(std::move(row)); }
    int size() const { return static_cast<int>(rows_.size()); }

    // A header line, then one line per row; columns padded to their widest value.
    QByteArray plain() const;
    QByteArray json() const;

private:
    QStringList columns_;
    std::vector<QVariantList> rows_;
};

} // namespace tolvane::server::admin
