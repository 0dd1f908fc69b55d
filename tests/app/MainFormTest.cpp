/*
 * Builds a MainForm and checks what its constructor leaves behind. Every control array has its
 * design size, and each element is found as a child named after the array and its index. The
 * single controls are found by name, and the index lookups return null out of range. A second test
 * checks the four timers' intervals, that none runs yet, that the socket is closed, that the
 * companion windows are top-level windows, and the table's and pump's starting values. The last
 * test presses F1 in the chat box and checks that every open window is hidden and the table enters
 * hidden mode.
 */
#include "app/MainForm.h"

#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/OtherExitWindow.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "play/IllegalPlayWindow.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/ScoreWindow.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvane::app;

TEST(MainForm, ConstructsEveryControlUnderItsDesignName)
{
    MainForm f;
    EXPECT_EQ(f.Window.windowTitle(), QStringLiteral("四人扑克"));
    EXPECT_TRUE(f.Window.windowFlags().testFlag(Qt::FramelessWindowHint));

    // Each row gives an array's design name, its expected count and the count the form built. The
    // name labels a failure and is also the stem of each element's object name.
    const struct {
        const char* name;
        int count;
        int actual;
    } arrays[] = {
        {"cardImage0", 33, f.Window.cardImage0.Count()},
        {"cardImage1", 33, f.Window.cardImage1.Count()},
        {"cardImage2", 33, f.Window.cardImage2.Count()},
        {"cardImage3", 33, f.Window.cardImage3.Count()},
        {"shanImage", 3, f.Window.shanImage.Count()},
        {"Speak", 4, f.Window.Speak.Count()},
        {"OK", 4, f.Window.OK.Count()},
        {"Tou", 4, f.Window.Tou.Count()},
        {"Nid", 4, f.Window.Nid.Count()},
        {"Cash", 4, f.Window.Cash.Count()},
        {"Level", 4, f.Window.Level.Count()},
        {"first", 4, f.Window.first.Count()},
        {"Operation", 6, f.Window.Operation.Count()},
        {"AnNiu", 9, f.Window.AnNiu.Count()},
        {"Sysmsg", 2, f.Window.Sysmsg.Count()},
        {"ImgClose", 4, f.Window.ImgClose.Count()},
        {"ImgMin", 4, f.Window.ImgMin.Count()},
    };
    for (const auto& a : arrays) {
        EXPECT_EQ(a.actual, a.count) << a.name;
        for (int i = 0; i < a.count; ++i) {
            // The arguments fill %1 then %2, so "cardImage0" with i = 5 looks for a child named
            // "cardImage0_5".
            const QString name = QStringLiteral("%1_%2").arg(QLatin1String(a.name)).arg(i);
            EXPECT_NE(f.Window.findChild<QWidget*>(name), nullptr) << qPrintable(name);
        }
    }
    for (const char* name :
         {"Pic1",      "Pic2",      "imgDilan",  "imgDinglan", "Location",   "imgLocation",
          "ImgDefen0", "ImgDefen3", "LblDefen0", "LblDefen3",  "Lab_benlun", "lab_fenshu",
          "Time_Img",  "Number",    "Chat",      "Lbchat",     "LbMove",     "lcaption",
          "imgword1",  "imgword2",  "Bird"})
        EXPECT_NE(f.Window.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;

    // cardImage(n) maps 0 to 3 onto the four hand arrays, and 4 is already past the end. ImgDefen
    // rejects a negative index the same way.
    EXPECT_EQ(f.Window.cardImage(3), &f.Window.cardImage3);
    EXPECT_EQ(f.Window.cardImage(4), nullptr);
    EXPECT_EQ(f.Window.LblDefen(2), f.Window.LblDefen2);
    EXPECT_EQ(f.Window.ImgDefen(-1), nullptr);
    // isVisibleTo the window rather than isVisible, because the form is never shown here and
    // isVisible would be false for every widget.
    EXPECT_FALSE(f.Window.Pic2->isVisibleTo(&f.Window));
    EXPECT_EQ(f.Window.WebBrowser1, nullptr);

    // Every label shows network text literally.
    for (QLabel* label : f.Window.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << qPrintable(label->objectName());
}

TEST(MainForm, TimersSocketWindowsAndStartState)
{
    MainForm f;
    const struct {
        QTimer* timer;
        int interval;
    } timers[] = {{f.Window.TimerBong, 50},
                  {f.Window.TimerKeepAlive, 5000},
                  {f.Window.TimerChat, 800},
                  {f.Window.Timerformer, 3000}};
    for (const auto& t : timers) {
        EXPECT_EQ(t.timer->interval(), t.interval);
        EXPECT_FALSE(t.timer->isActive());
    }
    EXPECT_EQ(f.Window.Winsock1->State(), platform::Winsock::sckClosed);

    EXPECT_EQ(f.Lobby.frmExit->Label2->Caption(), QStringLiteral("游戏正在进行，逃跑会扣分！"));
    EXPECT_NE(f.Lobby.frmOtherExit->imgCancel, nullptr);
    EXPECT_EQ(f.Results.Score->State.Count(), 8);
    EXPECT_EQ(f.Results.Hero->Grade.Count(), 4);
    EXPECT_NE(f.Chat.Talk->Text1, nullptr);
    EXPECT_NE(f.Chat.huifu->List2, nullptr);
    // The casts give the braced list one element type, so the range-for can deduce it.
    for (QWidget* w : {static_cast<QWidget*>(f.Lobby.frmExit),
                       static_cast<QWidget*>(f.Results.Score), static_cast<QWidget*>(f.Chat.Talk)})
        EXPECT_TRUE(w->isWindow());

    EXPECT_EQ(f.Window.Table.CountdownLength, 10);
    // With TimerBong at 50 ms, a PlayCountdown threshold of 20 ticks is one second of the
    // countdown.
    EXPECT_EQ(f.Window.LayoutScaleX, 1.0);
    EXPECT_EQ(f.Window.Pump.PlayCountdown.Threshold, 20);
    EXPECT_EQ(f.Window.Pump.ReceivePending.Threshold, 2);
    EXPECT_FALSE(f.Window.Transport.PacketLogEnabled);
}

TEST(MainForm, F1InTheChatBoxHidesEveryWindowAndTheTable)
{
    // No hall to minimise here: the lookup finds nobody in a private directory.
    QTemporaryDir dir;
    // Set before the form is built, so every lookup the form makes reads the empty directory.
    qputenv("TOLVANE_IPC_DIR", dir.path().toUtf8());
    // Both recorders exist before the form, so they are in place for anything the form does from
    // its constructor on.
    platform::ExitRecorder exits;
    platform::MessageBoxRecorder boxes;
    MainForm f;
    f.Window.show();
    QWidget* windows[] = {f.Chat.Talk,     f.Chat.huifu,   f.Results.Information,
                          f.Results.Score, f.Results.Hero, f.Play.ChuPai};
    for (QWidget* w : windows)
        w->show();
    // keyClick sends both press and release of F1 to the chat box itself, not to the window.
    QTest::keyClick(f.Window.Chat, Qt::Key_F1);
    for (QWidget* w : windows)
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    // Besides hiding the windows, hidden mode zeroes the countdown length and empties the chat
    // box's text.
    EXPECT_TRUE(f.Window.Table.HiddenMode);
    EXPECT_EQ(f.Window.Table.CountdownLength, 0);
    EXPECT_EQ(f.Window.Chat->Text(), QString());
}
