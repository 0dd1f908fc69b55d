// One table of the room: the table drawn in the middle, its number and state, and a seat on
// each side that shows who sits there or offers 入座 when it is free.
#pragma once

#include "hall/Namespace.h"

#include <QWidget>
#include <array>

class QPushButton;

namespace tolvane::hall
{

class HallRoom;

class HallTableView : public QWidget
{
    Q_OBJECT
public:
    HallTableView(const HallRoom& room, int table, QWidget* parent = nullptr);

    // Reads the room again: names, free seats and the table's state.
    void refresh();
    // The seat's control: objectName "seat<table>_<seat>", text the name or 入座.
    QPushButton* seatButton(int seat) const { return seats_[std::size_t(seat)]; }

signals:
    void seatChosen(int table, int seat);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect tableRect() const;

    const HallRoom& room_;
    int table_;
    std::array<QPushButton*, 4> seats_{};
};

} // namespace tolvane::hall
