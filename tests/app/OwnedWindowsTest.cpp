// On a real X display every window the table opens names the table as the window it belongs to
// (WM_TRANSIENT_FOR), so a window manager keeps it above the table: a click on the table must
// not send the record board, the settings or the leave question behind it.
#include "PlayFixture.h"
#include "audio/SettingsWindow.h"
#include "chat/ChatParts.h"
#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyParts.h"
#include "lobby/OtherExitWindow.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/ScoreWindow.h"

#include <QGuiApplication>
#include <QTest>
#include <cstdlib>
#include <xcb/xcb.h>

using namespace tolvane::lobby;

namespace
{

// The window WM_TRANSIENT_FOR of w names; 0 without the property.
xcb_window_t TransientFor(QWidget& w)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, xcb_window_t(w.winId()),
                                                XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
                               nullptr);
    xcb_window_t owner = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return owner;
}

class OwnedWindows : public PlayTable
{
};

TEST_F(OwnedWindows, EveryWindowOfTheTableStaysAboveIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X display of the test's own: "
                     << qEnvironmentVariable("TOLVANE_TEST_NO_X").toStdString();
    f.Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window));
    const xcb_window_t table = xcb_window_t(f.Window.winId());

    const struct {
        const char* name;
        QWidget* window;
    } windows[] = {
        {"record board", f.Results.Score},
        {"history", f.Results.Hero},
        {"information", f.Results.Information},
        {"chat", f.Chat.Talk},
        {"phrases", f.Chat.huifu},
        {"settings", f.Audio.VosSet},
        {"leave question", f.Lobby.frmExit},
        {"other's leave", f.Lobby.frmOtherExit},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        w.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
        EXPECT_EQ(TransientFor(*w.window), table);
        w.window->hide();
    }
}

} // namespace
