// Asking the desktop for the user's eyes.
#pragma once

#include <QPointer>

class QWidget;

namespace platform
{

// Marks window as wanting attention the desktop's way (on X11 the urgency hint, a flashing task
// bar entry elsewhere) until it is activated; Qt clears the mark on activation. Nothing happens
// for the active window.
void AlertWindow(QWidget* window);

// What AlertWindow was asked, for tests: how often and for which window last.
struct AlertLog {
    int count = 0;
    QPointer<QWidget> last;
};
const AlertLog& Alerts();

} // namespace platform
