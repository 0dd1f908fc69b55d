/*
 * Keeps one raw descriptor per table in files_. begin opens a hand's file and writes its first
 * record, append writes one more record, and end closes and unlinks the file. Any failed open or
 * write also closes and unlinks it, so the rest of that hand is not journaled. load reads back
 * every table-N.journal in the directory, including hands still in play.
 */
#include "server/table/HandJournal.h"

#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/table/Namespace.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tolvane::server::table
{

HandJournal::HandJournal(QString directory) : directory_(std::move(directory)) {}

HandJournal::~HandJournal()
{
    // Descriptors are closed without unlinking, so the journals of hands in play stay on disk for
    // load.
    for (const int fd : std::as_const(files_))
        ::close(fd);
}

bool HandJournal::open(QString* error)
{
    // mkpath also returns true when the directory already exists.
    if (QDir().mkpath(directory_))
        return true;
    *error = QStringLiteral("cannot create the hand journal directory %1").arg(directory_);
    return false;
}

QString HandJournal::pathOf(int table) const
{
    return QDir(directory_).filePath(QStringLiteral("table-%1.journal").arg(table));
}

// A journal that cannot be written leaves its hand as a crash would find it: void.
void HandJournal::failed(int table, const QString& what)
{
    MetricsRegistry::Global().add("tolvane_journal_failures_total");
    // errno is read here, before ::close below could change it, so the log names the error of the
    // call that failed.
    ServerLog::Write(QStringLiteral("table %1: hand journal %2: %3; this hand would not survive "
                                    "a crash")
                         .arg(table)
                         .arg(what, QString::fromLocal8Bit(std::strerror(errno))));
    // With the descriptor dropped, later append calls for this table find no entry and do nothing.
    // Removing the file keeps a partial journal from being resumed.
    if (const auto it = files_.find(table); it != files_.end()) {
        ::close(*it);
        files_.erase(it);
    }
    ::unlink(QFile::encodeName(pathOf(table)).constData());
}

void HandJournal::begin(int table, const QByteArray& start)
{
    // Closes and removes any journal still open from the table's previous hand. O_TRUNC also
    // empties a stale file of the same name.
    end(table);
    const int fd = ::open(QFile::encodeName(pathOf(table)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed(table, QStringLiteral("cannot be created"));
    files_.insert(table, fd);
    append(table, start);
}

void HandJournal::append(int table, const QByteArray& record)
{
    const auto it = files_.constFind(table);
    if (it == files_.cend())
        return;
    // A short write counts as a failure, as does -1.
    if (::write(*it, record.constData(), std::size_t(record.size())) != record.size())
        failed(table, QStringLiteral("cannot be written"));
}

void HandJournal::end(int table)
{
    const auto it = files_.find(table);
    if (it == files_.end())
        return;
    ::close(*it);
    files_.erase(it);
    ::unlink(QFile::encodeName(pathOf(table)).constData());
}

std::vector<HandJournal::Found> HandJournal::load() const
{
    std::vector<Found> out;
    const QDir dir(directory_);
    for (const QString& name :
         dir.entryList({QStringLiteral("table-*.journal")}, QDir::Files, QDir::Name)) {
        Found f;
        f.path = dir.filePath(name);
        bool numbered = false;
        // The number sits between "table-" (6 characters) and ".journal" (8). For
        // "table-12.journal", 16 long, mid(6, 2) gives "12".
        f.table = name.mid(6, name.size() - 6 - 8).toInt(&numbered);
        QFile file(f.path);
        // A name that is not a number, or is zero or negative, is reported with table 0.
        if (!numbered || f.table <= 0) {
            f.table = 0;
            f.why = QStringLiteral("not a table's journal");
        } else if (!file.open(QIODevice::ReadOnly)) {
            f.why = file.errorString();
        } else {
            const QByteArray bytes = file.readAll();
            f.hand = JournaledHand::Read({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          std::size_t(bytes.size())},
                                         &f.why);
            // Only the length that Read accepted is kept as records; any bytes after it are
            // dropped.
            if (f.hand)
                f.records = bytes.left(f.hand->length);
            // A file whose contents name another table is not resumed; its hand is cleared and why
            // names the table it claims.
            if (f.hand && f.hand->table != f.table) {
                f.why = QStringLiteral("names table %1").arg(f.hand->table);
                f.hand.reset();
            }
        }
        out.push_back(std::move(f));
    }
    return out;
}

void HandJournal::SetAside(const QString& path)
{
    // The old .void file is removed first, since QFile::rename does not overwrite an existing
    // target.
    QFile::remove(path + QStringLiteral(".void"));
    QFile::rename(path, path + QStringLiteral(".void"));
}

} // namespace tolvane::server::table
