// Asking the desktop for the user's eyes.
#pragma once

#include <QPointer>

class QWidget;

namespace platform
{

// Marks window as wanting attention the desktop's way until it is activated, when Qt clears the
// mark: on X11 Qt 6.4 sets EWMH's _NET_WM_STATE_DEMANDS_ATTENTION (not ICCCM's urgency bit of
// WM_HINTS), elsewhere a flashing task bar entry. Nothing happens for the active window.
void AlertWindow(QWidget* window);

// What AlertWindow was asked, for tests: how often and for which window last.
struct AlertLog {
    int count = 0;
    QPointer<QWidget> last;
};
const AlertLog& Alerts();

} // namespace platform
