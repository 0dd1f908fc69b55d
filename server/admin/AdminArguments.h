// A command's own arguments: positional ones, options with a value, flags; "--" ends options.
#pragma once

#include "server/admin/Namespace.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tolvane::server::admin
{

class AdminArguments
{
public:
    // Exactly `positional` plain arguments (their names for messages), any of `valued` once with
    // a value and any of `flags` once. False, with why, on anything else.
    bool parse(const QStringList& arguments, const QStringList& positional,
               const QStringList& valued, const QStringList& flags, QString* error);
    QString at(int index) const { return positional_.value(index); }
    bool has(const QString& option) const { return values_.contains(option); }
    QString value(const QString& option) const { return values_.value(option); }
    // A required whole number in low..high; nothing, with why, otherwise.
    std::optional<long long> number(const QString& option, long long low, long long high,
                                    QString* error) const;
    // A required text that is not empty; nothing, with why, otherwise.
    std::optional<QString> text(const QString& option, QString* error) const;

private:
    QStringList positional_;
    QMap<QString, QString> values_;
};

} // namespace tolvane::server::admin
