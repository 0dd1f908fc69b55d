#include "app/MainForm.h"

#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/OtherExitWindow.h"
#include "results/HeroWindow.h"
#include "results/ScoreWindow.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(MainForm, ConstructsEveryControlUnderItsDesignName)
{
    MainForm f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Tolvane"));
    EXPECT_TRUE(f.windowFlags().testFlag(Qt::FramelessWindowHint));

    const struct {
        const char* name;
        int count;
        int actual;
    } arrays[] = {
        {"cardImage0", 33, f.cardImage0.Count()},
        {"cardImage1", 33, f.cardImage1.Count()},
        {"cardImage2", 33, f.cardImage2.Count()},
        {"cardImage3", 33, f.cardImage3.Count()},
        {"shanImage", 3, f.shanImage.Count()},
        {"Speak", 4, f.Speak.Count()},
        {"OK", 4, f.OK.Count()},
        {"Tou", 4, f.Tou.Count()},
        {"Nid", 4, f.Nid.Count()},
        {"Cash", 4, f.Cash.Count()},
        {"Level", 4, f.Level.Count()},
        {"first", 4, f.first.Count()},
        {"Operation", 6, f.Operation.Count()},
        {"AnNiu", 9, f.AnNiu.Count()},
        {"Sysmsg", 2, f.Sysmsg.Count()},
        {"ImgClose", 4, f.ImgClose.Count()},
        {"ImgMin", 4, f.ImgMin.Count()},
    };
    for (const auto& a : arrays) {
        EXPECT_EQ(a.actual, a.count) << a.name;
        for (int i = 0; i < a.count; ++i) {
            const QString name = QStringLiteral("%1_%2").arg(QLatin1String(a.name)).arg(i);
            EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << qPrintable(name);
        }
    }
    for (const char* name :
         {"Pic1",      "Pic2",      "imgDilan",  "imgDinglan", "Location",   "imgLocation",
          "ImgDefen0", "ImgDefen3", "LblDefen0", "LblDefen3",  "Lab_benlun", "lab_fenshu",
          "Time_Img",  "Number",    "Chat",      "Lbchat",     "LbMove",     "lcaption",
          "imgword1",  "imgword2",  "Bird"})
        EXPECT_NE(f.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;

    EXPECT_EQ(f.cardImage(3), &f.cardImage3);
    EXPECT_EQ(f.cardImage(4), nullptr);
    EXPECT_EQ(f.LblDefen(2), f.LblDefen2);
    EXPECT_EQ(f.ImgDefen(-1), nullptr);
    EXPECT_FALSE(f.Pic2->isVisibleTo(&f));
    EXPECT_EQ(f.WebBrowser1, nullptr);

    // Every label shows network text literally.
    for (QLabel* label : f.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << qPrintable(label->objectName());
}

TEST(MainForm, TimersSocketWindowsAndStartState)
{
    MainForm f;
    const struct {
        QTimer* timer;
        int interval;
    } timers[] = {
        {f.TimerBong, 50}, {f.TimerKeepAlive, 5000}, {f.TimerChat, 800}, {f.Timerformer, 3000}};
    for (const auto& t : timers) {
        EXPECT_EQ(t.timer->interval(), t.interval);
        EXPECT_FALSE(t.timer->isActive());
    }
    EXPECT_EQ(f.Winsock1->State(), platform::Winsock::sckClosed);

    EXPECT_EQ(f.frmExit->Label2->Caption(), QStringLiteral("游戏正在进行，逃跑会扣分！"));
    EXPECT_NE(f.frmOtherExit->imgCancel, nullptr);
    EXPECT_EQ(f.Score->State.Count(), 8);
    EXPECT_EQ(f.Hero->Grade.Count(), 4);
    EXPECT_NE(f.Talk->Text1, nullptr);
    EXPECT_NE(f.huifu->List2, nullptr);
    for (QWidget* w : {static_cast<QWidget*>(f.frmExit), static_cast<QWidget*>(f.Score),
                       static_cast<QWidget*>(f.Talk)})
        EXPECT_TRUE(w->isWindow());

    EXPECT_EQ(f.Table.CountdownLength, 10);
    EXPECT_EQ(f.LayoutScaleX, 1.0);
    EXPECT_EQ(f.Pump.PlayCountdown.Threshold, 20);
    EXPECT_EQ(f.Pump.ReceivePending.Threshold, 2);
    EXPECT_FALSE(f.Transport.PacketLogEnabled);
}
