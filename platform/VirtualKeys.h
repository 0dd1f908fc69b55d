// Keys named by their Windows virtual-key codes, as window messages carry them.
#pragma once

#include <QtGlobal>

class QWidget;

namespace platform
{

// The Qt key of a virtual-key code (letters, digits, F1..F12, Enter, Esc, Space, Tab,
// Backspace, the arrows, Home/End, Page Up/Down); 0 for any other code.
int QtKeyOfVirtualKey(quint32 virtualKey);
// Presses and releases the key in window: at its focused control, else at the window itself.
// Unknown codes and a missing window do nothing.
void PressVirtualKey(QWidget* window, quint32 virtualKey);

} // namespace platform
