/*
 * Maps Windows virtual-key codes to Qt keys and replays them as a synthetic press and release at
 * the focused widget of a given window.
 */
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace platform
{

int QtKeyOfVirtualKey(quint32 vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return int(vk); // Qt::Key_0.., Qt::Key_A.. share the codes
    // 0x70 to 0x7B is twelve codes in a row, so 0x72 gives Qt::Key_F1 + 2, that is F3.
    if (vk >= 0x70 && vk <= 0x7B)
        return Qt::Key_F1 + int(vk - 0x70);
    switch (vk) {
    case 0x08:
        return Qt::Key_Backspace;
    case 0x09:
        return Qt::Key_Tab;
    case 0x0D:
        return Qt::Key_Return;
    case 0x1B:
        return Qt::Key_Escape;
    case 0x20:
        return Qt::Key_Space;
    case 0x21:
        return Qt::Key_PageUp;
    case 0x22:
        return Qt::Key_PageDown;
    case 0x23:
        return Qt::Key_End;
    case 0x24:
        return Qt::Key_Home;
    case 0x25:
        return Qt::Key_Left;
    case 0x26:
        return Qt::Key_Up;
    case 0x27:
        return Qt::Key_Right;
    case 0x28:
        return Qt::Key_Down;
    default:
        return 0;
    }
}

void PressVirtualKey(QWidget* window, quint32 virtualKey)
{
    const int key = QtKeyOfVirtualKey(virtualKey);
    if (window == nullptr || key == 0)
        return;
    QWidget* focus = QApplication::focusWidget();
    // The focused control is used only when it belongs to this window; focus in another top-level
    // window sends the key to window itself.
    QPointer<QWidget> target = focus && focus->window() == window ? focus : window;
    QString text;
    // Text is set as a real key would carry it: letters lower-case since no Shift is held, Return
    // as a carriage return, and other keys none.
    if (key == Qt::Key_Space || (key >= Qt::Key_0 && key <= Qt::Key_9))
        text = QChar(key);
    else if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(key + ('a' - 'A'));
    else if (key == Qt::Key_Return)
        text = QStringLiteral("\r");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    // The press handler may delete the target; the QPointer then reads null and no release is
    // sent.
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace platform
