// The running tables of every server the asked one knows (its own and the database's others),
// as its table list says: each with its server, seats taken, 入座 while a person's seat is free,
// and 观战 with how many watch it.
#pragma once

#include "hall/Namespace.h"
#include "wire/WatchMessages.h"

#include <QHash>
#include <QWidget>
#include <vector>

class QVBoxLayout;
class QLabel;

namespace tolvane::hall
{

class HallWatchList : public QWidget
{
    Q_OBJECT
public:
    explicit HallWatchList(QWidget* parent = nullptr);

    // Lists these tables: those with people at them, in the order given.
    void setTables(const std::vector<wire::TableListEntry>& tables);
    // The asked server did not answer: no table is offered (what was listed may be gone), and
    // the list says why until the next answer.
    void setUnavailable(const QString& why);
    const std::vector<wire::TableListEntry>& shown() const { return shown_; }
    // What names a table's buttons: "<table>" for the answering server's own (no address), else
    // "<host>:<port>/<table>"; the buttons are "sit" and "watch" followed by it.
    static QString Key(const wire::TableListEntry& table);

signals:
    void watchChosen(const wire::TableListEntry& table);
    void seatChosen(const wire::TableListEntry& table);

private:
    void clearRows();
    // "本服务器" for the asked one, "N号服务器" (N from 2) for the others.
    QString serverName(const wire::TableListEntry& table);

    QVBoxLayout* rows_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<wire::TableListEntry> shown_;
    QHash<QString, int> serverNumbers_; // "host:port" to its number
};

} // namespace tolvane::hall
