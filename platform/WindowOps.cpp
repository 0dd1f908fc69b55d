/*
 * Thin helpers over QWidget for stacking order, minimised or maximised state, stay-on-top, opacity
 * and centring. Each one returns without doing anything when given a null widget, and
 * GetWindowState reports Normal for one.
 */
#include "platform/WindowOps.h"

#include <QSysInfo>
#include <QWidget>

namespace platform
{

void BringToFront(QWidget* widget)
{
    if (widget)
        widget->raise();
}

void ShowInFront(QWidget* widget)
{
    if (!widget)
        return;
    widget->show();
    widget->raise();
}

void SendToBack(QWidget* widget)
{
    if (widget)
        widget->lower();
}

WindowState GetWindowState(const QWidget* window)
{
    if (!window)
        return WindowState::Normal;
    if (window->windowState() & Qt::WindowMinimized)
        return WindowState::Minimized;
    if (window->windowState() & Qt::WindowMaximized)
        return WindowState::Maximized;
    return WindowState::Normal;
}

void SetWindowState(QWidget* window, WindowState state)
{
    if (!window)
        return;
    // Both the minimised and maximised bits are cleared first, so only the requested one is set
    // and any other state bits are kept; for example, going from Maximized to Minimized drops the
    // maximised bit.
    Qt::WindowStates s = window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == WindowState::Minimized)
        s |= Qt::WindowMinimized;
    else if (state == WindowState::Maximized)
        s |= Qt::WindowMaximized;
    window->setWindowState(s);
}

void SetTopmost(QWidget* window, bool topmost)
{
    // Returning early when the flag already matches avoids the hide and reshow that setWindowFlag
    // would cause.
    if (!window || IsTopmost(window) == topmost)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    // Changing window flags hides the window.
    if (visible)
        window->show();
}

bool IsTopmost(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void SetOpacity(QWidget* window, int alpha)
{
    // alpha is clamped before scaling: 128 gives about 0.502, 300 gives 1.0 (opaque) and -5 gives
    // 0.0.
    if (window)
        window->setWindowOpacity(qBound(0, alpha, 255) / 255.0);
}

void CenterOver(QWidget* window, const QWidget* owner)
{
    if (!window || !owner)
        return;
    const QRect o = owner->frameGeometry();
    const QRect w = window->frameGeometry();
    // With the owner at left 100 and 800 wide and the window 200 wide, the window's left becomes
    // 100 + 300 = 400. Odd differences are truncated by integer division.
    window->move(o.left() + (o.width() - w.width()) / 2, o.top() + (o.height() - w.height()) / 2);
}

void SetOpacityOnNt5(QWidget* window, int alpha)
{
    // The kernel type must be "winnt" and the version must start with "5."; on any other system
    // the window's opacity is left unchanged.
    if (QSysInfo::kernelType() == QLatin1String("winnt") &&
        QSysInfo::kernelVersion().startsWith(QLatin1String("5.")))
        SetOpacity(window, alpha);
}

} // namespace platform
