// The journal of the hands in play: one append-only file per table in a directory of its own,
// begun at the deal, a record written before anyone is told of a move, removed once the hand is
// stored or void. A record is one write() with no sync: a killed process loses nothing, since
// the kernel holds what it was given; a power cut may lose the last moves.
#pragma once

#include "server/table/JournaledHand.h"
#include "server/table/Namespace.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace tolvane::server::table
{

class HandJournal
{
public:
    explicit HandJournal(QString directory);
    ~HandJournal();
    HandJournal(const HandJournal&) = delete;
    HandJournal& operator=(const HandJournal&) = delete;

    // Makes the directory; false, with why, when it cannot.
    bool open(QString* error);
    const QString& directory() const { return directory_; }

    // A new hand at table: its file begins anew with start.
    void begin(int table, const QByteArray& start);
    void append(int table, const QByteArray& record);
    // The hand is stored or void: its file goes.
    void end(int table);

    // The journals a crash left, by table; hand is empty (and why says why) for one that
    // cannot be read.
    struct Found {
        int table = 0;
        QString path;
        std::optional<JournaledHand> hand;
        QByteArray records; // its whole records as written, for the resumed hand's journal
        QString why;
    };
    std::vector<Found> load() const;
    // A journal that cannot be resumed is kept aside (renamed *.void) for a look, never read
    // again.
    static void SetAside(const QString& path);

private:
    QString pathOf(int table) const;
    void failed(int table, const QString& what);

    QString directory_;
    QHash<int, int> files_; // table → descriptor of its hand's journal
};

} // namespace tolvane::server::table
