/*
 * Lists the tables of a table-list answer under a heading, one row per table with a label and 入座
 * and 观战 buttons. rows_ always keeps the empty_ label at index 0, and each table after it is a
 * nested horizontal layout. setTables filters the tables and rebuilds every row. setUnavailable
 * removes all rows and puts the reason in the label instead. Each button captures its own copy of
 * the entry, so a click sends the table as it was listed. Server numbers are kept in
 * serverNumbers_ across updates.
 */
#include "hall/HallWatchList.h"

#include "hall/Namespace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane::hall
{

namespace
{
// Restored on each setTables, because setUnavailable overwrites the label's text with a reason.
const QString NoTables = QStringLiteral("暂无进行中的牌桌");
} // namespace

HallWatchList::HallWatchList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("服务器上的牌桌")));
    // rows_ becomes owned by the outer layout through addLayout. Its first item is always empty_,
    // and clearRows relies on that.
    rows_ = new QVBoxLayout;
    layout->addLayout(rows_);
    empty_ = new QLabel(NoTables);
    empty_->setObjectName(QStringLiteral("watchListEmpty"));
    // Plain text, because the label later shows failure reasons that come from outside.
    empty_->setTextFormat(Qt::PlainText);
    rows_->addWidget(empty_);
}

void HallWatchList::setUnavailable(const QString& why)
{
    // Clearing shown_ means shown() offers no table, so an automatic watch cannot pick one that
    // may be gone.
    shown_.clear();
    clearRows();
    empty_->setText(QStringLiteral("无法取得牌桌列表：%1").arg(why));
    empty_->setVisible(true);
}

void HallWatchList::clearRows()
{
    // Keeps item 0 (the empty_ label) and removes every row after it. A row is a layout, so its
    // widgets are deleted first, then the layout item itself. For a row item, item->widget() is
    // null, and deleting null does nothing.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(1);
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
}

void HallWatchList::setTables(const std::vector<wire::TableListEntry>& tables)
{
    shown_.clear();
    for (const wire::TableListEntry& t : tables) {
        // Tables with nobody at them are left out, even when they have seats taken.
        if (t.people > 0)
            shown_.push_back(t);
    }
    clearRows();
    empty_->setText(NoTables);
    // The label shows only when no table passed the filter.
    empty_->setVisible(shown_.empty());
    for (const wire::TableListEntry& t : shown_) {
        auto* row = new QHBoxLayout;
        const QString server = serverName(t);
        auto* text =
            new QLabel(QStringLiteral("%1  %2号桌  %3/4人在座（玩家%4）  %5")
                           .arg(server)
                           .arg(t.table)
                           .arg(t.seatsTaken)
                           .arg(t.people)
                           .arg(t.playing ? QStringLiteral("对局中") : QStringLiteral("等待开局")));
        text->setTextFormat(Qt::PlainText);
        if (!t.host.isEmpty())
            text->setToolTip(QStringLiteral("%1:%2").arg(t.host).arg(t.port));
        // A bot's seat is a person's between hands.
        auto* sit = new QPushButton(QStringLiteral("入座"));
        // Example: table 3 of the asked server gives "sit3"; table 3 of host a, port 7000 gives
        // "sita:7000/3".
        sit->setObjectName(QStringLiteral("sit") + Key(t));
        // Sitting is allowed while fewer than four people sit, even when all four seats are taken,
        // because of the bot rule stated above.
        sit->setEnabled(t.people < 4);
        if (t.people >= 4)
            sit->setToolTip(QStringLiteral("该桌已满"));
        connect(sit, &QPushButton::clicked, this, [this, t] { emit seatChosen(t); });
        // The watch button shows how many are watching and is disabled when the table refuses
        // watchers.
        auto* watch = new QPushButton(QStringLiteral("观战 (%1)").arg(t.watchers));
        watch->setObjectName(QStringLiteral("watch") + Key(t));
        watch->setEnabled(t.acceptsWatchers);
        if (!t.acceptsWatchers)
            watch->setToolTip(QStringLiteral("该桌不接受观战"));
        connect(watch, &QPushButton::clicked, this, [this, t] { emit watchChosen(t); });
        row->addWidget(text, 1);
        row->addWidget(sit);
        row->addWidget(watch);
        rows_->addLayout(row);
    }
}

// An address means nothing to a player: the other servers are numbered as they first appear,
// and keep their number while the hall runs.
QString HallWatchList::serverName(const wire::TableListEntry& t)
{
    if (t.host.isEmpty())
        return QStringLiteral("本服务器");
    const QString address = QStringLiteral("%1:%2").arg(t.host).arg(t.port);
    auto it = serverNumbers_.constFind(address);
    if (it == serverNumbers_.cend())
        it = serverNumbers_.insert(address, int(serverNumbers_.size()) + 2);
    return QStringLiteral("%1号服务器").arg(*it);
}

QString HallWatchList::Key(const wire::TableListEntry& t)
{
    // The answering server's own tables have no address, so the table number alone is the key.
    if (t.host.isEmpty())
        return QString::number(t.table);
    return QStringLiteral("%1:%2/%3").arg(t.host).arg(t.port).arg(t.table);
}

} // namespace tolvane::hall
