// The title bar of a borderless side window: its title in the table's colours across the top,
// following the window's width; a press drags the window as a window manager's title bar would.
#pragma once

#include "table/Namespace.h"

#include <QLabel>

namespace tolvane::table
{

class SideWindowTitle : public QLabel
{
    Q_OBJECT
public:
    static constexpr int Height = 22;

    // close, if any, is kept at the title's right end.
    explicit SideWindowTitle(QWidget* window, QWidget* close = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FollowWidth();

    QWidget* close_;
};

} // namespace tolvane::table
