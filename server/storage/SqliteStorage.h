// A SQLite file in WAL mode: the default, for one server (or a few on one machine).
#pragma once

#include "server/storage/Namespace.h"
#include "server/storage/SqlStorage.h"

namespace tolvane::server::storage
{

class SqliteStorage : public SqlStorage
{
public:
    static std::unique_ptr<Storage> Open(const QString& path, QString* error);

private:
    explicit SqliteStorage(const QString& path);
    bool openConnection(QString* error) override;
    QStringList beginWrite() const override;
    QString nowMsSql() const override;

    QString path_;
};

} // namespace tolvane::server::storage
