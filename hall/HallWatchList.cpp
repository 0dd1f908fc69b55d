#include "hall/HallWatchList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HallWatchList::HallWatchList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("服务器上的牌桌")));
    rows_ = new QVBoxLayout;
    layout->addLayout(rows_);
    empty_ = new QLabel(QStringLiteral("暂无进行中的牌桌"));
    empty_->setObjectName(QStringLiteral("watchListEmpty"));
    rows_->addWidget(empty_);
}

void HallWatchList::setTables(const std::vector<wire::TableListEntry>& tables)
{
    shown_.clear();
    for (const wire::TableListEntry& t : tables) {
        if (t.people > 0)
            shown_.push_back(t);
    }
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
    empty_->setVisible(shown_.empty());
    for (const wire::TableListEntry& t : shown_) {
        auto* row = new QHBoxLayout;
        auto* text =
            new QLabel(QStringLiteral("%1号桌  %2人在座  %3")
                           .arg(t.table)
                           .arg(t.seatsTaken)
                           .arg(t.playing ? QStringLiteral("对局中") : QStringLiteral("等待开局")));
        text->setTextFormat(Qt::PlainText);
        auto* watch = new QPushButton(QStringLiteral("观战 (%1)").arg(t.watchers));
        watch->setObjectName(QStringLiteral("watch%1").arg(t.table));
        watch->setEnabled(t.acceptsWatchers);
        if (!t.acceptsWatchers)
            watch->setToolTip(QStringLiteral("该桌不接受观战"));
        connect(watch, &QPushButton::clicked, this, [this, t] { emit watchChosen(t); });
        row->addWidget(text, 1);
        row->addWidget(watch);
        rows_->addLayout(row);
    }
}
