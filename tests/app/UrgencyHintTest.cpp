// On a real X display the user's turn in a window looked away from raises ICCCM's urgency bit
// of the window's WM_HINTS, read back from the X server as a pager would; looking at the window
// lowers it and leaves Qt's own hints in place.
#include "LookedAwayTable.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

using namespace tolvane::app;

namespace
{

constexpr std::uint32_t InputBit = 1u << 0;
constexpr std::uint32_t UrgencyBit = 1u << 8;

// The flags word of the window's WM_HINTS as the server holds it now; -1 without the property.
std::int64_t HintFlags(QWidget& w)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, xcb_window_t(w.winId()), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
        nullptr);
    std::int64_t flags = -1;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        flags = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return flags;
}

class UrgencyHint : public LookedAwayTable
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display of the test's own: "
                         << qEnvironmentVariable("TOLVANE_TEST_NO_X").toStdString();
        LookedAwayTable::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Window));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other_));
    }
};

TEST_F(UrgencyHint, RaisedAtTheTurnInAWindowLookedAwayFromAndLoweredWhenLookedAt)
{
    LookAt(&other_);
    const std::int64_t before = HintFlags(f.Window);
    ASSERT_NE(before, -1);
    EXPECT_FALSE(before & UrgencyBit);

    Arrive(TurnPacket(8, 2, 0)); // another seat's turn: nothing to call for
    EXPECT_EQ(HintFlags(f.Window), before);

    Arrive(TurnPacket(8, 1, 0));
    EXPECT_EQ(HintFlags(f.Window), before | UrgencyBit);
    EXPECT_FALSE(HintFlags(other_) & UrgencyBit);

    LookAt(&f.Window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(HintFlags(f.Window) & UrgencyBit); }));
    EXPECT_EQ(HintFlags(f.Window), before);
    EXPECT_TRUE(before & InputBit);

    // A turn while the table is in front asks nothing.
    Arrive(TurnPacket(8, 1, 0));
    EXPECT_EQ(HintFlags(f.Window), before);
}

} // namespace
