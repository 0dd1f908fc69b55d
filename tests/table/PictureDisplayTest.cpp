/*
 * Tests that image controls show compiled resource pictures by id and keep their old picture when
 * a load fails. They also check that card codes map to picture ids at both scales, and that a
 * rejected card code minimises the table and sends a restore command to the hall window. Most
 * tests build their own control or table. The last one points the message channel at a temporary
 * directory, starts a listener, runs its cases, and then clears the variable.
 */
#include "table/PictureDisplay.h"

#include "TableTestSupport.h"
#include "TestWait.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageWindow.h"
#include "platform/WindowMessages.h"
#include "platform/WindowOps.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane::app;

TEST(PictureDisplay, ShowsCompiledPicturesAndKeepsTheOldOneOnFailure)
{
    platform::ImageControl control;
    EXPECT_FALSE(ShowResourcePicture(nullptr, 44));
    // A successful load resizes the control to the picture, 92 x 122, rather than scaling the
    // picture.
    ASSERT_TRUE(ShowResourcePicture(&control, 44));
    EXPECT_TRUE(Shows(&control, 44));
    EXPECT_EQ(control.size(), QSize(92, 122)); // not stretched: takes the picture's size

    // -1, 0 and an id past the resources all fail, and each failure leaves picture 44 in place.
    for (int missing : {-1, 0, 99999}) {
        EXPECT_FALSE(ShowResourcePicture(&control, missing)) << missing;
        EXPECT_TRUE(Shows(&control, 44)) << missing;
    }

    // The pass bubble of the turn handling: picture and Left, rounded.
    control.move(3, 40);
    // The left edge 447.66 rounds to 448, and the top of 40 from the earlier move is kept.
    EXPECT_TRUE(SetButtonPicture(235, &control, 447.66));
    EXPECT_TRUE(Shows(&control, 235));
    EXPECT_EQ(control.pos(), QPoint(448, 40));
    EXPECT_FALSE(SetButtonPicture(99999, &control, 10.0)); // moves, but reports the failure
    EXPECT_TRUE(Shows(&control, 235));
    // The move to 10.0 is applied even though picture 99999 could not be loaded.
    EXPECT_EQ(control.x(), 10);
    EXPECT_FALSE(SetButtonPicture(235, nullptr, 10.0));
}

TEST(PictureDisplay, CardFacesAtBothScales)
{
    // At scale 1.0 the picture id equals the card code. At SmallScale most codes map into the
    // 300s, but 18 keeps id 18 at both scales.
    const struct {
        double scale;
        int code;
        int id;
    } cases[] = {
        {SmallScale, 14, 301}, {SmallScale, 61, 352}, {SmallScale, 17, 354},
        {SmallScale, 18, 18},  {SmallScale, 3, 303},  {1.0, 44, 44},
        {1.0, 17, 17},         {1.0, 18, 18},         {1.0, 63, 63},
    };
    for (const auto& c : cases) {
        auto f = BuiltTable(c.scale);
        for (int view = 0; view < 4; ++view) {
            ShowCardFace(*f, view, 32, c.code);
            EXPECT_TRUE(Shows((*f->cardImage(view))(32), c.id))
                << "scale " << c.scale << " code " << c.code << " view " << view;
        }
    }
}

TEST(PictureDisplay, CodesWithoutPictureAndBadPlacesShowNothing)
{
    auto f = BuiltTable(1.0);
    f->show();
    ShowCardFace(*f, 1, 0, 44);
    // 64..127 pass the check but have no picture; a bad view or slot names no control.
    for (int code : {67, 70, 80, 81, 82, 127}) {
        ShowCardFace(*f, 1, 0, code);
        EXPECT_TRUE(Shows(f->cardImage1(0), 44)) << code;
    }
    // Views 4 and -1 and slots 33 and -1 name no control, so these calls must neither change a
    // picture nor minimise the window.
    ShowCardFace(*f, 4, 0, 44);
    ShowCardFace(*f, -1, 0, 44);
    ShowCardFace(*f, 0, 33, 44);
    ShowCardFace(*f, 0, -1, 44);
    EXPECT_NE(platform::GetWindowState(f.get()), platform::WindowState::Minimized);
}

// A rejected code means the table no longer matches the server: the table goes to the task
// bar and the hall comes back.
TEST(PictureDisplay, RejectedCardCodeMinimisesTheTableAndRestoresTheHall)
{
    QTemporaryDir ipc;
    ASSERT_TRUE(ipc.isValid());
    // The variable must be set before listen so that the hall and each client meet in the same
    // temporary directory.
    qputenv("TOLVANE_IPC_DIR", ipc.path().toLocal8Bit());
    QWidget hallWindow;
    MessageWindow hall;
    ASSERT_TRUE(hall.listen(QStringLiteral("Vexo山庄"), &hallWindow));
    int restores = 0;
    QObject::connect(&hall, &MessageWindow::messageReceived,
                     [&](quint32 msg, quint32 wParam, quint32) {
                         // SC_ command values use the upper bits of wParam, so the low four bits
                         // are masked off before comparing.
                         if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE)
                             ++restores;
                     });
    platform::ExitRecorder exits;

    // These codes are rejected, unlike 64..127 in the test above, which pass the check and simply
    // show nothing.
    for (int code : {34, 130, 0, 2, 66, -5}) {
        auto client = BuiltClient(1.0); // app restores the hall
        TableForm& w = client->Window;
        w.show();
        ShowCardFace(w, 0, 5, 44);
        // Each case waits for a restore beyond its own baseline, so a restore left over from an
        // earlier case cannot satisfy it.
        const int before = restores;
        ShowCardFace(w, 0, 5, code);
        EXPECT_EQ(platform::GetWindowState(&w), platform::WindowState::Minimized) << code;
        EXPECT_TRUE(Shows(w.cardImage0(5), 44)) << code;
        EXPECT_TRUE(WaitFor([&] { return restores > before; }, 2000))
            << "code " << code << " did not restore the hall";
    }
    // Rejecting a code only minimises the table; no case may make the client exit.
    EXPECT_FALSE(exits.Exited());
    qunsetenv("TOLVANE_IPC_DIR");
}
