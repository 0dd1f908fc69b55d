// Asking the desktop for the user's eyes.
#pragma once

#include <QPointer>

class QWidget;

namespace platform
{

// Marks window as wanting attention the desktop's way until it is activated. On X11 Qt 6.4 sets
// only EWMH's _NET_WM_STATE_DEMANDS_ATTENTION, which task bars read; pagers, docks and tiling
// window managers read ICCCM's urgency bit of WM_HINTS, so that is set here too and cleared again
// when the window becomes active. Elsewhere a flashing task bar entry; on platforms without
// windows (offscreen) only the log below. Nothing happens for the active window.
void AlertWindow(QWidget* window);

// What AlertWindow was asked, for tests: how often and for which window last.
struct AlertLog {
    int count = 0;
    QPointer<QWidget> last;
};
const AlertLog& Alerts();

} // namespace platform
