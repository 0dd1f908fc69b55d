/*
 * The state one admin command runs with: the database name, the output form and the two output
 * streams. storage() opens the database on first use, at most once. badUse and refuse print to the
 * error stream and return the exit status. print and report write results as plain text or JSON,
 * and audit stores who did what through the same storage.
 */
#include "server/admin/AdminContext.h"

#include "server/admin/AdminTable.h"
#include "server/admin/Namespace.h"
#include "server/base/ServerLog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <pwd.h>
#include <unistd.h>

namespace tolvane::server::admin
{

AdminContext::AdminContext(QString database, bool json, std::FILE* out, std::FILE* err)
    : database_(std::move(database)), json_(json), out_(out), err_(err)
{
}

AdminContext::~AdminContext() = default;

Storage* AdminContext::storage()
{
    // openFailed_ makes every later call return nothing at once, without printing the message
    // again.
    if (!storage_ && !openFailed_) {
        // A database made here would be one no server uses: its bans and accounts would be
        // silently without effect.
        if (!create_ && !Storage::Exists(database_)) {
            openFailed_ = true;
            refuse(QStringLiteral("no database %1; name the service's with --config "
                                  "/etc/tolvane/server.conf or --db, or make a new one with "
                                  "--create-db")
                       .arg(database_));
            return nullptr;
        }
        QString error;
        storage_ = Storage::Open(database_, &error);
        if (!storage_) {
            openFailed_ = true;
            refuse(error);
        } else {
            // The database is named on the error stream, so standard output holds only results,
            // which keeps JSON output parseable.
            std::fprintf(err_, "tolvane-admin: database %s\n",
                         Storage::Describe(database_).toLocal8Bit().constData());
        }
    }
    return storage_.get();
}

AdminStatus AdminContext::badUse(const QString& why)
{
    // These set the exit status: 2 for BadUse, 1 for Refused.
    std::fprintf(err_, "tolvane-admin: %s (try --help)\n", why.toLocal8Bit().constData());
    return AdminStatus::BadUse;
}

AdminStatus AdminContext::refuse(const QString& why)
{
    std::fprintf(err_, "tolvane-admin: %s\n", why.toLocal8Bit().constData());
    return AdminStatus::Refused;
}

void AdminContext::print(const AdminTable& table)
{
    const QByteArray text = json_ ? table.json() : table.plain();
    std::fwrite(text.constData(), 1, size_t(text.size()), out_);
}

void AdminContext::report(const QString& line, const QJsonObject& object)
{
    // In JSON, each report is one compact object on its own line.
    const QByteArray text =
        json_ ? QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n' : line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), out_);
}

QString AdminContext::UnixUser()
{
    const passwd* pw = ::getpwuid(::getuid());
    // With no password entry, the numeric user id stands in its place, for example "1001".
    QString user = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::getuid());
    // `sudo -u tolvane-server tolvane-admin …` runs as the service's user: name the person too.
    const QString caller = qEnvironmentVariable("SUDO_USER");
    if (!caller.isEmpty() && caller != user)
        user += QStringLiteral(" (sudo by %1)").arg(caller);
    return user;
}

bool AdminContext::audit(const QString& action, const QString& account, const QString& details)
{
    Storage* s = storage();
    // storage() has already said why it could not open.
    if (!s)
        return false;
    AdminAction a;
    a.time = ServerLog::Now();
    a.unixUser = UnixUser();
    a.action = action;
    a.account = account;
    a.details = details;
    QString error;
    if (!s->recordAdminAction(a, &error)) {
        refuse(error);
        return false;
    }
    return true;
}

QString AdminContext::Time(std::int64_t ms)
{
    return ServerLog::Time(ms);
}

} // namespace tolvane::server::admin
