#include "platform/WindowAlert.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace platform
{

namespace
{

AlertLog& Log()
{
    static AlertLog log;
    return log;
}

#if QT_CONFIG(xcb)
// ICCCM 4.1.2.4: WM_HINTS is nine CARD32s, the first the flags; XUrgencyHint is bit 8.
constexpr std::uint32_t UrgencyFlag = 1u << 8;
constexpr std::uint32_t HintWords = 9;

// Reads WM_HINTS and writes it back with the urgency bit as asked, keeping whatever Qt put there
// (input focus, window group, the iconic state).
void SetUrgency(QWindow* window, bool urgent)
{
    // The offscreen platform answers for X11 too when built with it, without a connection of
    // its own windows: only xcb's windows have WM_HINTS.
    if (window == nullptr || !window->handle() ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr)
        return;
    const auto id = xcb_window_t(window->winId());
    std::array<std::uint32_t, HintWords> hints{};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, HintWords), nullptr);
    if (reply != nullptr) {
        if (reply->format == 32) {
            const int words = std::min<int>(xcb_get_property_value_length(reply) / 4, HintWords);
            std::memcpy(hints.data(), xcb_get_property_value(reply), std::size_t(words) * 4);
        }
        std::free(reply);
    }
    const std::uint32_t flags = urgent ? hints[0] | UrgencyFlag : hints[0] & ~UrgencyFlag;
    if (flags == hints[0])
        return;
    hints[0] = flags;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        HintWords, hints.data());
    xcb_flush(c);
}

// The user's look at the window answers the call: the bit goes when the window becomes active.
void ClearUrgencyOnActivation(QWindow* window)
{
    static const char* const watched = "tolvaneUrgencyWatched";
    if (window->property(watched).toBool())
        return;
    window->setProperty(watched, true);
    QObject::connect(window, &QWindow::activeChanged, window, [window] {
        if (window->isActive())
            SetUrgency(window, false);
    });
}
#endif

} // namespace

void AlertWindow(QWidget* window)
{
    if (window == nullptr || window->isActiveWindow())
        return;
    ++Log().count;
    Log().last = window;
    QApplication::alert(window, 0);
#if QT_CONFIG(xcb)
    if (QWindow* handle = window->window()->windowHandle()) {
        ClearUrgencyOnActivation(handle);
        SetUrgency(handle, true);
    }
#endif
}

const AlertLog& Alerts()
{
    return Log();
}

} // namespace platform
