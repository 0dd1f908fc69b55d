/*
 * Builds the hidden reconnect controller: both timers are children of the window, so unloading the
 * window deletes them too.
 */
#include "protocol/Namespace.h"
#include "protocol/ReconnectWindow.h"

namespace tolvane::protocol
{

ReconnectWindow::ReconnectWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog), TimerReconnect(new QTimer(this)), TimerCount(new QTimer(this))
{
    setObjectName(QStringLiteral("frmReconnect"));
    TimerReconnect->setObjectName(QStringLiteral("TimerReconnect"));
    TimerReconnect->setInterval(1);
    TimerCount->setObjectName(QStringLiteral("TimerCount"));
    TimerCount->setInterval(3000);
    // Even when shown, a window with this attribute never appears on screen.
    setAttribute(Qt::WA_DontShowOnScreen);
}

} // namespace tolvane::protocol
