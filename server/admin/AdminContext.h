// What every tolvane-admin command works with: the database, the output form, the audit trail.
#pragma once

#include "server/admin/AdminCommand.h"
#include "server/admin/Namespace.h"
#include "server/storage/Storage.h"

#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <memory>

namespace tolvane::server::admin
{

class AdminTable;

class AdminContext
{
public:
    AdminContext(QString database, bool json, std::FILE* out = stdout, std::FILE* err = stderr);
    ~AdminContext();

    bool json() const { return json_; }
    // Whether storage() may make a SQLite file that is not there (--create-db).
    void allowCreating(bool create) { create_ = create; }
    // A command's own --json, as the program's.
    void setJson(bool json) { json_ = json; }
    // The database, opened (and migrated) on first use and named on standard error; nothing
    // after saying why. A missing SQLite file is refused unless allowCreating(true).
    Storage* storage();
    // What --db (or the config) names, and letting go of it (a restore replaces the file).
    const QString& database() const { return database_; }
    void closeStorage() { storage_.reset(); }

    // "tolvane-admin: why (try --help)" and BadUse.
    AdminStatus badUse(const QString& why);
    // "tolvane-admin: why" and Refused.
    AdminStatus refuse(const QString& why);
    void print(const AdminTable& table);
    // What an action did: the line for people, or the object for scripts.
    void report(const QString& line, const QJsonObject& object);

    // The audit row of an action: who (the Unix user, and the sudo caller if any), when, what,
    // on which account and why. False after saying why it could not be stored.
    bool audit(const QString& action, const QString& account, const QString& details);
    static QString UnixUser();
    // A Unix time in milliseconds as local ISO 8601 with milliseconds and its offset, as the log
    // and the database write times.
    static QString Time(std::int64_t ms);

private:
    QString database_;
    bool json_;
    std::FILE* out_;
    std::FILE* err_;
    std::unique_ptr<Storage> storage_;
    bool openFailed_ = false;
    bool create_ = false;
};

} // namespace tolvane::server::admin
