// A PostgreSQL database, which several servers can share.
#pragma once

#include "server/storage/Namespace.h"
#include "server/storage/SqlStorage.h"

namespace tolvane::server::storage
{

class PostgresStorage : public SqlStorage
{
public:
    // "postgresql://[user[:password]@][host][:port]/dbname[?host=…&port=…&user=…&sslmode=…]";
    // a host beginning with '/' is a socket directory.
    static std::unique_ptr<Storage> Open(const QString& url, QString* error);
    // The address with any password replaced.
    static QString Redacted(const QString& url);

private:
    struct Target {
        QString host;
        int port = -1;
        QString user;
        QString password;
        QString database;
        QString options; // further libpq settings, "key=value;…"
    };
    static bool Parse(const QString& url, Target* target, QString* error);

    explicit PostgresStorage(const Target& target, const QString& description);
    bool openConnection(QString* error) override;
    void afterFailure() override;
    QStringList beginWrite() const override;
    QString nowMsSql() const override;
    QStringList lockSchema() const override;
    QStringList announceEvent() const override;
    QString auditUser() const override;
    bool watchEvents(std::function<void()> onEvent) override;
    void subscribe();

    Target target_;
    std::function<void()> onEvent_;
};

} // namespace tolvane::server::storage
