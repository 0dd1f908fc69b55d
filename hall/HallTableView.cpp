/*
 * Draws one table as a rounded green rectangle with its number and state, and places four seat
 * buttons around it. Each button emits seatChosen with the table and the seat index captured at
 * construction. The view keeps only a reference to the room, so refresh() has to be called
 * whenever the room changes. It rewrites each button's text, "seat" style property, enabled state
 * and tooltip. Button positions are set only in resizeEvent, and tableRect() is the one geometry
 * that both painting and placement use.
 */
#include "hall/HallTableView.h"

#include "hall/HallRoom.h"
#include "hall/Namespace.h"

#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace tolvane::hall
{

namespace
{

// Every seat button has this fixed size. tableRect() leaves one seat plus 8 px free on each side
// for the buttons.
constexpr int SeatWidth = 92;
constexpr int SeatHeight = 30;

} // namespace

HallTableView::HallTableView(const HallRoom& room, int table, QWidget* parent)
    : QWidget(parent), room_(room), table_(table)
{
    // The object name uses the zero-based index, while the painted title shows table_ + 1.
    setObjectName(QStringLiteral("table%1").arg(table));
    setMinimumSize(300, 200);
    for (int s = 0; s < HallRoom::SeatsPerTable; ++s) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("seat%1_%2").arg(table).arg(s));
        button->setFixedSize(SeatWidth, SeatHeight);
        // s is captured by value, so each button keeps its own seat index.
        connect(button, &QPushButton::clicked, this, [this, s] { emit seatChosen(table_, s); });
        seats_[std::size_t(s)] = button;
    }
    // Called here so the buttons have their text before the first show. Their positions wait for
    // the first resize.
    refresh();
}

QRect HallTableView::tableRect() const
{
    // Example: a 300×200 view gives w = 300 − 184 − 16 = 100 and h = 200 − 60 − 16 = 124, so the
    // table is QRect(100, 38, 100, 124).
    const int w = width() - 2 * SeatWidth - 16;
    const int h = height() - 2 * SeatHeight - 16;
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void HallTableView::resizeEvent(QResizeEvent*)
{
    const QRect t = tableRect();
    // cx and cy are the top-left corner that centres a seat button on the table's middle. Every
    // button is then pushed 6 px clear of the table's edge.
    const int cx = t.center().x() - SeatWidth / 2;
    const int cy = t.center().y() - SeatHeight / 2;
    // Seat 0 at the bottom, then round the table: left, top, right.
    seats_[0]->move(cx, t.bottom() + 6);
    seats_[1]->move(t.left() - SeatWidth - 6, cy);
    seats_[2]->move(cx, t.top() - SeatHeight - 6);
    seats_[3]->move(t.right() + 6, cy);
}

void HallTableView::refresh()
{
    // Holding any seat, in any state but Free, disables every free seat in this view.
    const bool seated = room_.status() != HallRoom::Status::Free;
    for (int s = 0; s < HallRoom::SeatsPerTable; ++s) {
        QPushButton* button = seats_[std::size_t(s)];
        const QString name = room_.occupant(table_, s);
        const bool own = room_.isOwn(table_, s);
        // Names are shown as typed: a button's text is never markup.
        button->setText(name.isEmpty() ? QStringLiteral("入座") : name);
        // The values "own", "free" and "taken" match the [seat=...] selectors of the hall's style
        // sheet. Qt does not re-evaluate dynamic-property selectors on its own, so each button is
        // unpolished and polished again below.
        button->setProperty("seat", own ? "own" : name.isEmpty() ? "free" : "taken");
        // Only a free seat can be clicked, and only while the user sits nowhere. The user's own
        // seat and taken seats are always disabled.
        button->setEnabled(name.isEmpty() && !seated);
        button->setToolTip(own              ? HallRoom::statusText(room_.status())
                           : name.isEmpty() ? QStringLiteral("坐到这里开始游戏")
                                            : QString());
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    update();
}

void HallTableView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect t = tableRect();
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1c), 5));
    p.setBrush(QColor(0x2f, 0x7a, 0x46));
    p.drawRoundedRect(t, 28, 28);
    p.setPen(QColor(0xf7, 0xf3, 0xe8));
    QFont title = font();
    title.setPointSize(13);
    title.setBold(true);
    p.setFont(title);
    // The upper half, plus 4 px, holds the number aligned to its bottom. The lower box starts 6 px
    // below the centre, so the two lines sit on either side of the middle.
    const QRect upper(t.left(), t.top(), t.width(), t.height() / 2 + 4);
    p.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("%1号桌").arg(table_ + 1));
    QFont small = font();
    small.setPointSize(10);
    p.setFont(small);
    QString state;
    // The user's own table shows the room's status text. Other tables show only playing or
    // waiting.
    if (room_.ownTable() == table_)
        state = HallRoom::statusText(room_.status());
    else if (room_.isPlaying(table_))
        state = QStringLiteral("游戏中");
    else
        state = QStringLiteral("等待中");
    const QRect lower(t.left(), t.center().y() + 6, t.width(), t.height() / 2 - 6);
    p.setPen(QColor(0xff, 0xe0, 0x8a));
    p.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, state);
}

} // namespace tolvane::hall
