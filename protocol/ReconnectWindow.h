// frmReconnect: a window that is never shown and only carries the reconnect timers.
#pragma once

#include "protocol/Namespace.h"

#include <QTimer>
#include <QWidget>

namespace tolvane::protocol
{

class ReconnectWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ReconnectWindow(QWidget* parent = nullptr);

    QTimer* TimerReconnect; // 1 ms: hands over to TimerCount
    QTimer* TimerCount;     // 3000 ms: one check or attempt per tick
    int ReconnectCountdown = 0;
};

} // namespace tolvane::protocol
