// tolvane-replay: the client's table driven by a hand file, in process and as the program.
#include "ServerRun.h"
#include "TestWait.h"
#include "app/MainForm.h"
#include "platform/ExitRecorder.h"
#include "platform/ImageControl.h"
#include "platform/MessageBoxRecorder.h"
#include "protocol/Dispatcher.h"
#include "replay/HandPlayback.h"
#include "replay/HandSteps.h"
#include "replay/ReplayController.h"
#include "results/HandReplays.h"
#include "results/HandTape.h"
#include "results/LevelNames.h"
#include "results/ScoreWindow.h"
#include "table/TableForm.h"
#include "table/TableState.h"
#include "tools/samplehand/SampleHand.h"
#include "wire/Commands.h"
#include "wire/Messages.h"
#include "wire/ServerMessages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace tolvane::replay;

namespace
{

struct ReplayRun {
    int status = -1;
    QString output;
};

ReplayRun RunReplay(const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLVANE_SCREEN"), QStringLiteral("1024x768"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // --screenshot chooses offscreen itself
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(BuildDir() + QStringLiteral("/replay/tolvane-replay"), arguments);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// The first play by a seat that is neither the bottom one nor a pass, and the table position
// that seat sits at.
struct SidePlay {
    int play = 0;
    int seat = 0;
};

SidePlay FirstSidePlay(const HandSteps& steps)
{
    for (int k = 0; k < steps.PlayCount(); ++k) {
        const auto turn = wire::DecodeTurn(steps.packets[steps.plays[std::size_t(k)] - 1]);
        if (turn && turn->count > 0 && turn->actorFlag != steps.viewFlag)
            return {k + 1, rules::FlagToIndex(turn->actorFlag)};
    }
    return {};
}

// The cards the seat has played in the first n plays.
int PlayedBy(const HandSteps& steps, int seat, int n)
{
    int played = 0;
    for (int k = 0; k < n; ++k) {
        const auto turn = wire::DecodeTurn(steps.packets[steps.plays[std::size_t(k)] - 1]);
        if (turn && turn->actorFlag == (1 << seat))
            played += turn->count;
    }
    return played;
}

} // namespace

TEST(HandSteps, FeedsTheDealTheNamesAndEveryPlayInOrder)
{
    for (const bool bombs : {false, true}) {
        const wire::HandFile hand = MakeSampleHand(bombs);
        HandSteps steps;
        std::string error;
        ASSERT_TRUE(BuildHandSteps(hand, steps, error)) << error;
        // Four player infos made from the names, the bottom seat's first; the deal addressed
        // to it with its own cards; every turn but the one naming the leader is a play.
        ASSERT_GE(steps.packets.size(), 6u);
        for (int i = 0; i < 4; ++i) {
            const auto info = wire::DecodePlayerInfo(steps.packets[std::size_t(i)]);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->recipientFlag, 1);
            EXPECT_EQ(info->SeatFlag(), 1 << i);
            EXPECT_EQ(info->nickname.toStdString(), hand.seats[std::size_t(i)].name);
        }
        const auto deal = wire::DecodeHandStart(steps.packets[4]);
        ASSERT_TRUE(deal);
        EXPECT_EQ(deal->count, hand.seats[0].dealt.size());
        EXPECT_EQ(deal->cards[0], hand.seats[0].dealt[0]);
        int turns = 0, results = 0, bombsLaid = 0;
        for (const wire::Packet& p : steps.packets) {
            turns += p.CommandCode() == wire::CmdTurn;
            results += p.CommandCode() == wire::CmdHandResult;
            if (const auto t = wire::DecodeTurn(p); t && t->playType == rules::FourOfAKind)
                ++bombsLaid;
        }
        EXPECT_EQ(steps.PlayCount(), turns - 1);
        EXPECT_EQ(results, 4);
        EXPECT_EQ(bombsLaid > 0, bombs);
        EXPECT_EQ(steps.PacketsAt(steps.EndPosition()), steps.packets.size());
        EXPECT_EQ(steps.PacketsAt(0), 6u); // the leader's turn with the deal
    }
    HandSteps steps;
    std::string error;
    wire::HandFile tooMany = MakeSampleHand(false);
    tooMany.seats[2].dealt.resize(15);
    EXPECT_FALSE(BuildHandSteps(tooMany, steps, error));
    EXPECT_NE(error.find("at most 14"), std::string::npos);
}

// Forward, back and to the end: the hands shrink as the plays go, a step back gives the same
// table again, and the end shows the record board.
TEST(HandPlayback, StepsAndSeeksThroughTheHand)
{
    qputenv("TOLVANE_SCREEN", "1024x768");
    HandSteps steps;
    std::string error;
    ASSERT_TRUE(BuildHandSteps(MakeSampleHand(true), steps, error)) << error;
    const SidePlay side = FirstSidePlay(steps);
    ASSERT_GT(side.play, 0);
    HandPlayback playback(steps);
    ASSERT_TRUE(playback.ShowAt(side.play - 1, error)) << error;
    // The bottom seat's own plays left its hand as its client laid them out.
    EXPECT_EQ(playback.Window().Table.Seats[0].HandCount,
              int(steps.dealt[0].size()) - PlayedBy(steps, 0, side.play - 1));
    const int position = PositionOf(playback.Window().Table, 1 << side.seat);
    ASSERT_GE(position, 1);
    const int held = int(steps.dealt[std::size_t(side.seat)].size());
    const auto faceUp = [&playback, position](int k) {
        return playback.Window().findChild<platform::ImageControl*>(
            QStringLiteral("FaceUp%1_%2").arg(position).arg(k));
    };
    EXPECT_TRUE(faceUp(held - 1) && !faceUp(held - 1)->isHidden()) << "every card face up";

    ASSERT_TRUE(playback.ShowAt(side.play, error)) << error;
    EXPECT_FALSE(!faceUp(held - 1)->isHidden()) << "the played card left the hand";
    ASSERT_TRUE(playback.ShowAt(side.play - 1, error)) << error;
    EXPECT_TRUE(faceUp(held - 1) && !faceUp(held - 1)->isHidden()) << "a step back";

    // A side seat's bubble (过, 炸) stands above its own face-up cards, beside them, covering none.
    bool seen = false;
    for (int n = 1; n < steps.EndPosition() && !seen; ++n) {
        ASSERT_TRUE(playback.ShowAt(n, error)) << error;
        for (int pos = 1; pos <= 3 && !seen; ++pos) {
            QWidget* bubble = playback.Window().Speak(pos);
            QWidget* card = playback.Window().findChild<platform::ImageControl*>(
                QStringLiteral("FaceUp%1_0").arg(pos));
            if (bubble->isHidden() || !card || card->isHidden())
                continue;
            seen = true;
            ASSERT_EQ(card->parent(), bubble->parent());
            const QObjectList& order = bubble->parent()->children();
            EXPECT_GT(order.indexOf(bubble), order.indexOf(card)) << "at " << n;
            for (int k = 0; k < 14; ++k)
                if (auto* c = playback.Window().findChild<platform::ImageControl*>(
                        QStringLiteral("FaceUp%1_%2").arg(pos).arg(k));
                    c && !c->isHidden())
                    EXPECT_FALSE(bubble->geometry().intersects(c->geometry()))
                        << "at " << n << ", card " << k;
        }
    }
    EXPECT_TRUE(seen);

    ASSERT_TRUE(playback.ShowAt(steps.EndPosition(), error)) << error;
    EXPECT_TRUE(playback.Form().Results.Score->isVisible());
    const int late = steps.PlayCount() - 1;
    ASSERT_TRUE(playback.ShowAt(late, error)) << error;
    EXPECT_EQ(playback.Window().Table.Seats[0].HandCount,
              int(steps.dealt[0].size()) - PlayedBy(steps, 0, late));
}

// A hand its client kept is seen from that client's seat, wherever it sat: the file holds the
// player infos in seat order, and the client takes the first one it is given as its own.
TEST(HandPlayback, AKeptHandIsSeenFromTheSeatThatKeptIt)
{
    qputenv("TOLVANE_SCREEN", "1024x768");
    wire::HandFile hand = MakeSampleHand(true);
    const int view = 2;
    hand.viewSeat = view;
    std::vector<wire::HandFilePacket> infos;
    for (int seat = 0; seat < 4; ++seat) {
        wire::PlayerInfo m;
        m.nickname = QString::fromStdString(hand.seats[std::size_t(seat)].name);
        m.avatar = QStringLiteral("w1");
        m.account = QStringLiteral("a%1").arg(seat);
        m.seatWord = 1u << seat;
        infos.push_back({0, wire::EncodePlayerInfo(m)});
    }
    hand.packets.insert(hand.packets.begin(), infos.begin(), infos.end());

    HandSteps steps;
    std::string error;
    ASSERT_TRUE(BuildHandSteps(hand, steps, error)) << error;
    int given = 0;
    for (const wire::Packet& p : steps.packets)
        given += p.CommandCode() == wire::CmdPlayerInfo;
    EXPECT_EQ(given, 4) << "each seat introduced once";
    const auto first = wire::DecodePlayerInfo(steps.packets[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->SeatFlag(), 1 << view);

    HandPlayback playback(steps);
    // Its first play leaves it holding cards: no finishing mark yet.
    int firstOwn = 0;
    while (firstOwn < steps.PlayCount()) {
        const auto turn = wire::DecodeTurn(steps.packets[steps.plays[std::size_t(firstOwn)] - 1]);
        ++firstOwn;
        if (turn && turn->count > 0 && turn->actorFlag == (1 << view))
            break;
    }
    ASSERT_TRUE(playback.ShowAt(firstOwn, error)) << error;
    EXPECT_TRUE(playback.Window().first(0)->isHidden());
    const int late = steps.PlayCount() - 1;
    ASSERT_TRUE(playback.ShowAt(late, error)) << error;
    const TableState& t = playback.Window().Table;
    EXPECT_EQ(t.Profiles[0].Nickname.toStdString(), hand.seats[std::size_t(view)].name);
    EXPECT_EQ(t.Seats[0].HandCount,
              int(steps.dealt[std::size_t(view)].size()) - PlayedBy(steps, view, late));
}

// The replay window as a person drives it: keys, the pause button and the slider, each checked
// on the table shown; and from the deal to the results not one sound is asked for.
TEST(ReplayWindow, KeysButtonAndSliderMoveThroughTheHand)
{
    qputenv("TOLVANE_SCREEN", "1024x768");
    HandSteps steps;
    std::string error;
    ASSERT_TRUE(BuildHandSteps(MakeSampleHand(true), steps, error)) << error;
    const SidePlay side = FirstSidePlay(steps);
    ASSERT_GT(side.play, 1);
    const int end = steps.EndPosition();
    const int held = int(steps.dealt[std::size_t(side.seat)].size());

    platform::ExitRecorder noHall;
    HandPlayback playback(steps);
    ReplayController controller(playback);
    controller.Start(0);
    ASSERT_TRUE(controller.Playing());

    // A step back builds a new window: every look goes through the current one.
    const auto bar = [&playback] {
        return playback.Window().findChild<QWidget*>(QStringLiteral("ReplayBar"));
    };
    const auto slider = [&] { return bar()->findChild<QSlider*>(); };
    const auto label = [&] { return bar()->findChild<QLabel*>()->text(); };
    // Whole key clicks: a step back replaces the window while it handles the press, and the
    // release still goes to that window.
    const auto press = [&playback](int key) { QTest::keyClick(&playback.Window(), Qt::Key(key)); };
    // The side seat's last dealt card, face up, is still in its hand.
    const auto lastCardHeld = [&] {
        const int position = PositionOf(playback.Window().Table, 1 << side.seat);
        const auto* card = playback.Window().findChild<platform::ImageControl*>(
            QStringLiteral("FaceUp%1_%2").arg(position).arg(held - 1));
        return card && !card->isHidden();
    };
    ASSERT_TRUE(bar() && slider());
    EXPECT_EQ(slider()->maximum(), end);

    // Space pauses and plays on; playing, the table moves by itself.
    press(Qt::Key_Space);
    EXPECT_FALSE(controller.Playing());
    EXPECT_EQ(bar()->findChild<QPushButton*>()->text(), QStringLiteral("播放"));
    press(Qt::Key_Space);
    EXPECT_TRUE(controller.Playing());
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Plus);
    EXPECT_EQ(controller.Speed(), 8);
    ASSERT_TRUE(WaitFor([&] { return playback.Position() >= 2; }, 20000));
    QTest::mouseClick(bar()->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(controller.Playing());

    // Home, then one play at a time each way; the label and the slider follow.
    const struct {
        int key;
        int position;
        const char* label;
    } keys[] = {
        {Qt::Key_Home, 0, "发牌"},     {Qt::Key_Right, 1, "第1/"}, {Qt::Key_Right, 2, "第2/"},
        {Qt::Key_Left, 1, "第1/"},     {Qt::Key_End, end, "结果"}, {Qt::Key_Right, end, "结果"},
        {Qt::Key_Left, end - 1, "手"}, {Qt::Key_Home, 0, "发牌"},  {Qt::Key_Left, 0, "发牌"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.label);
        press(k.key);
        EXPECT_EQ(playback.Position(), k.position);
        EXPECT_EQ(slider()->value(), k.position);
        EXPECT_TRUE(label().contains(QString::fromUtf8(k.label))) << qPrintable(label());
        EXPECT_FALSE(controller.Playing());
    }
    EXPECT_TRUE(lastCardHeld());

    // The slider seeks: to the side seat's play the card leaves its hand, back before it the
    // card is there again.
    slider()->setValue(side.play);
    EXPECT_EQ(playback.Position(), side.play);
    EXPECT_FALSE(lastCardHeld());
    slider()->setValue(side.play - 1);
    EXPECT_EQ(playback.Position(), side.play - 1);
    EXPECT_TRUE(lastCardHeld());
    slider()->setValue(end);
    EXPECT_TRUE(playback.Form().Results.Score->isVisible());

    // − slows down to the slowest and no further.
    for (int i = 0; i < 8; ++i)
        press(Qt::Key_Minus);
    EXPECT_EQ(controller.Speed(), 0.25);
    EXPECT_TRUE(label().endsWith(QStringLiteral("×0.25"))) << qPrintable(label());

    // From the deal through every play to the results on one table: silent throughout.
    press(Qt::Key_Home);
    press(Qt::Key_End);
    const SoundPlayer& sound = playback.Form().Audio.Sound;
    EXPECT_FALSE(sound.IsDeviceOpen());
    EXPECT_FALSE(sound.HasSound()) << qPrintable(sound.CurrentPath());
    EXPECT_FALSE(noHall.Exited());
}

// The program: pictures of the known hand before and after a side seat's play differ where its
// last card lay and nowhere near the top-left corner; a bad file or command line is refused.
TEST(ReplayProgram, DrawsTheTableAfterAPlayAndRefusesBadFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sample.hand"));
    std::string error;
    ASSERT_TRUE(wire::SaveHandFile(file.toStdString(), MakeSampleHand(false), error)) << error;

    qputenv("TOLVANE_SCREEN", "1024x768");
    HandSteps steps;
    ASSERT_TRUE(BuildHandSteps(MakeSampleHand(false), steps, error));
    const SidePlay side = FirstSidePlay(steps);
    ASSERT_GT(side.play, 0);
    QRect lastCard;
    {
        HandPlayback playback(steps);
        ASSERT_TRUE(playback.ShowAt(side.play - 1, error)) << error;
        const int position = PositionOf(playback.Window().Table, 1 << side.seat);
        const int held = int(steps.dealt[std::size_t(side.seat)].size());
        auto* card = playback.Window().findChild<platform::ImageControl*>(
            QStringLiteral("FaceUp%1_%2").arg(position).arg(held - 1));
        ASSERT_TRUE(card);
        lastCard = card->geometry();
    }

    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        const QString out = dir.filePath(QStringLiteral("at%1.png").arg(i));
        const ReplayRun r =
            RunReplay({file, QStringLiteral("--at"), QString::number(side.play - 1 + i),
                       QStringLiteral("--screenshot"), out});
        ASSERT_EQ(r.status, 0) << qPrintable(r.output);
        ASSERT_TRUE(pictures[i].load(out)) << qPrintable(out);
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    const QPoint inside = lastCard.center() + QPoint(0, lastCard.height() / 4);
    EXPECT_NE(pictures[0].pixel(inside), pictures[1].pixel(inside)) << "a card left the hand";
    EXPECT_EQ(pictures[0].pixel(QPoint(5, 5)), pictures[1].pixel(QPoint(5, 5)));

    // Refused: a cut file, a file of another kind, a missing one, a wrong command line.
    QFile cut(file);
    ASSERT_TRUE(cut.resize(cut.size() - 300));
    const QString png = dir.filePath(QStringLiteral("at0.png"));
    const struct {
        QStringList arguments;
        int status;
        const char* says;
    } refused[] = {
        {{file}, 1, "truncated"},
        {{png, QStringLiteral("--screenshot"), dir.filePath("x.png")}, 1, "not a Tolvane hand"},
        {{dir.filePath("none")}, 1, "cannot open"},
        {{file, QStringLiteral("--at")}, 2, "needs a value"},
        {{file, QStringLiteral("--at"), QStringLiteral("-3")}, 2, "number of plays"},
        {{}, 2, "no hand file"},
    };
    for (const auto& c : refused) {
        const ReplayRun r = RunReplay(c.arguments);
        EXPECT_EQ(r.status, c.status) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(r.output.contains(QLatin1String(c.says))) << qPrintable(r.output);
    }
}

// A crafted file whose packets the client would answer with a modal fault box: refused by the
// steps with a reason, and the box never opens in playback, so --screenshot always ends.
TEST(ReplayProgram, FilesTheClientWouldFaultOnAreRefusedAndTheProgramEnds)
{
    struct Info {
        int seat;
        const char* account;
        std::uint32_t ms;
    };
    auto withInfos = [](std::vector<Info> infos) {
        wire::HandFile h = MakeSampleHand(false);
        for (const Info& i : infos) {
            wire::PlayerInfo info;
            info.nickname = QStringLiteral("x");
            info.avatar = QStringLiteral("m1");
            info.account = QString::fromLatin1(i.account);
            info.seatWord = 1u << i.seat;
            h.packets.insert(std::upper_bound(h.packets.begin(), h.packets.end(), i.ms,
                                              [](std::uint32_t t, const wire::HandFilePacket& p) {
                                                  return t < p.offsetMs;
                                              }),
                             {i.ms, wire::EncodePlayerInfo(info)});
        }
        return h;
    };
    auto unsigned_ = [] {
        wire::HandFile h = MakeSampleHand(false);
        for (wire::HandFilePacket& p : h.packets)
            if (auto r = wire::DecodeHandResult(p.packet)) {
                r->sign = 0;
                p.packet = wire::EncodeHandResult(*r);
                break;
            }
        return h;
    };
    const struct {
        const char* what;
        wire::HandFile hand;
        const char* says;
    } cases[] = {
        {"two seats of one account", withInfos({{2, "seat1", 0}}), "the same account"},
        {"a later player already seated", withInfos({{3, "late", 0}, {3, "seat2", 100000}}),
         "already seated"},
        {"a result without a sign", unsigned_(), "without a sign"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandSteps steps;
        std::string error;
        EXPECT_FALSE(BuildHandSteps(c.hand, steps, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        const QString file = dir.filePath(QStringLiteral("crafted.hand"));
        ASSERT_TRUE(wire::SaveHandFile(file.toStdString(), c.hand, error)) << error;
        const ReplayRun r =
            RunReplay({file, QStringLiteral("--at"), QStringLiteral("99"),
                       QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("out.png"))});
        EXPECT_EQ(r.status, 1) << qPrintable(r.output);
        EXPECT_TRUE(r.output.contains(QLatin1String(c.says))) << qPrintable(r.output);
    }
    // Steps that reach playback all the same: the fault is the replay's error, never a box.
    qputenv("TOLVANE_SCREEN", "1024x768");
    HandSteps steps;
    std::string error;
    ASSERT_TRUE(BuildHandSteps(MakeSampleHand(false), steps, error)) << error;
    for (wire::Packet& p : steps.packets)
        if (auto r = wire::DecodeHandResult(p)) {
            r->sign = 7;
            p = wire::EncodeHandResult(*r);
        }
    platform::MessageBoxRecorder escaped;
    HandPlayback playback(steps);
    EXPECT_FALSE(playback.ShowAt(steps.EndPosition(), error));
    EXPECT_NE(error.find("report a fault"), std::string::npos) << error;
    EXPECT_EQ(escaped.Count(), 0) << "a box was opened during playback";
}

// The client keeps the hand it played as a hand file from what it received: its own deal turned
// into a watcher's, the other seats' cards found from their plays and the results.
TEST(ClientHandTape, KeepsEachHandForTheRecordBoard)
{
    QTemporaryDir home;
    qputenv("TOLVANE_HOME", home.path().toLocal8Bit());
    qputenv("TOLVANE_IPC_DIR", home.path().toLocal8Bit());
    HandSteps steps;
    std::string error;
    const wire::HandFile played = MakeSampleHand(true);
    ASSERT_TRUE(BuildHandSteps(played, steps, error)) << error;
    {
        // A file of an earlier session goes when this one keeps its first hand.
        QDir().mkpath(home.filePath(QStringLiteral("hands")));
        QFile old(home.filePath(QStringLiteral("hands/hand-1.hand")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    MainForm f;
    {
        platform::ExitRecorder noHall;
        for (const wire::Packet& p : steps.packets)
            DispatchPacket(f.Parts(), p);
    }
    ASSERT_EQ(f.Results.ReplayFiles.size(), 1u);
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("hands/hand-1.hand"))));
    const wire::HandFileRead kept = wire::LoadHandFile(f.Results.ReplayFiles[0].toStdString());
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(kept.hand.viewSeat, 0);
    for (int seat = 0; seat < 4; ++seat) {
        const auto ids = [](const std::vector<std::uint32_t>& words) {
            std::vector<int> out;
            for (const std::uint32_t w : words)
                out.push_back(rules::CardIdOf(rules::CardWord(w)));
            std::sort(out.begin(), out.end());
            return out;
        };
        EXPECT_EQ(ids(kept.hand.seats[std::size_t(seat)].dealt),
                  ids(played.seats[std::size_t(seat)].dealt))
            << "seat " << seat;
        EXPECT_EQ(kept.hand.seats[std::size_t(seat)].name, played.seats[std::size_t(seat)].name);
    }
    for (const wire::HandFilePacket& r : kept.hand.packets) {
        if (const auto deal = wire::DecodeHandStart(r.packet))
            EXPECT_EQ(deal->count, 0) << "the kept deal shows no card";
    }

    // And it plays back to the end.
    HandSteps again;
    ASSERT_TRUE(BuildHandSteps(kept.hand, again, error)) << error;
    EXPECT_EQ(again.PlayCount(), steps.PlayCount());
    HandPlayback playback(again);
    EXPECT_TRUE(playback.ShowAt(again.EndPosition(), error)) << error;

    // The board's 回放 on a line without a kept hand does nothing.
    EXPECT_FALSE(ReplayChosenHand(f.Results, 1));
    EXPECT_FALSE(ReplayChosenHand(f.Results, -1));
}

// A player is introduced once, on arrival: the second hand kept in a session still shows each
// seat's coins and level as the first hand's result left them, not as they were on arrival.
TEST(ClientHandTape, ALaterHandKeepsTheStandingTheEarlierResultsLeft)
{
    QTemporaryDir home;
    qputenv("TOLVANE_HOME", home.path().toLocal8Bit());
    qputenv("TOLVANE_IPC_DIR", home.path().toLocal8Bit());
    HandSteps steps;
    std::string error;
    ASSERT_TRUE(BuildHandSteps(MakeSampleHand(true), steps, error)) << error;
    // The session's folder is made once a process; another test may have had it made elsewhere.
    QDir().mkpath(home.filePath(QStringLiteral("hands")));
    MainForm f;
    platform::ExitRecorder noHall;
    std::array<wire::HandFile, 2> hands;
    for (int k = 0; k < 2; ++k) {
        // The second time from the deal on: the players were introduced once.
        bool dealt = k == 0;
        for (const wire::Packet& p : steps.packets)
            if ((dealt = dealt || p.CommandCode() == wire::CmdHandStart))
                DispatchPacket(f.Parts(), p);
        ASSERT_FALSE(f.Results.ReplayFiles.empty());
        const wire::HandFileRead kept =
            wire::LoadHandFile(f.Results.ReplayFiles.back().toStdString());
        ASSERT_TRUE(kept.ok) << "hand " << k << ": " << kept.error;
        hands[std::size_t(k)] = kept.hand;
    }
    std::array<std::array<std::optional<wire::PlayerInfo>, 4>, 2> infos;
    std::array<std::int64_t, 4> change{};
    std::array<int, 4> level{};
    for (int k = 0; k < 2; ++k) {
        for (const wire::HandFilePacket& r : hands[std::size_t(k)].packets) {
            if (const auto info = wire::DecodePlayerInfo(r.packet))
                infos[std::size_t(k)][std::size_t(rules::FlagToIndex(info->SeatFlag()))] = info;
            if (const auto result = wire::DecodeHandResult(r.packet); result && k == 0) {
                const int seat = rules::FlagToIndex(result->seatFlag);
                const auto amount = std::int64_t(result->finalAmount);
                change[std::size_t(seat)] = result->outcome == 1   ? amount
                                            : result->outcome == 2 ? -amount
                                                                   : 0;
                level[std::size_t(seat)] = result->level;
            }
        }
    }
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        const auto& first = infos[0][std::size_t(seat)];
        const auto& second = infos[1][std::size_t(seat)];
        ASSERT_TRUE(first && second);
        // Never below nothing, as the table shows it.
        EXPECT_EQ(
            std::int64_t(second->coins),
            std::max<std::int64_t>(0, std::int64_t(first->coins) + change[std::size_t(seat)]));
        EXPECT_NE(change[std::size_t(seat)], 0) << "the sample hand should move every seat's coins";
        if (level[std::size_t(seat)] >= 1)
            EXPECT_EQ(second->levelName, tolvane::results::LevelName(level[std::size_t(seat)]));
        EXPECT_EQ(second->nickname, first->nickname);
    }
}

// The client's hand tape and the replay's steps keep what the message table says a kept hand
// holds. A marked packet of every code the client may receive that a kept hand does not hold,
// a public chat line and a whisper are dropped into the middle of a hand: only the public line
// comes out, and every code a kept hand holds is there.
TEST(HandSteps, TheTapeAndTheStepsKeepWhatTheMessageTableSays)
{
    const auto marked = [](std::uint8_t code, std::uint8_t target) {
        wire::Packet p;
        p.SetCommandCode(code);
        p.SetU8(wire::ChatTargetOffset, target);
        p.SetU8(250, 0xA5);
        return p;
    };
    std::vector<wire::Packet> extras{marked(wire::CmdChat, 0), marked(wire::CmdChat, 2)};
    for (const wire::MessageRow& row : wire::MessageTable)
        if (row.ReachesClient() && row.kept == wire::Kept::No)
            extras.push_back(marked(row.code, 0));
    const auto check = [&](const std::vector<wire::Packet>& out, const char* who) {
        std::set<int> codes;
        std::vector<wire::Packet> extrasOut;
        for (const wire::Packet& p : out) {
            codes.insert(p.CommandCode());
            if (p.U8(250) == 0xA5)
                extrasOut.push_back(p);
        }
        EXPECT_EQ(extrasOut, std::vector<wire::Packet>{marked(wire::CmdChat, 0)}) << who;
        for (const wire::MessageRow& row : wire::MessageTable)
            if (row.ReachesClient() && row.kept != wire::Kept::No)
                EXPECT_EQ(codes.count(row.code), 1u) << who << " " << row.name;
    };

    wire::HandFile played = MakeSampleHand(true);
    HandSteps steps;
    std::string error;
    ASSERT_TRUE(BuildHandSteps(played, steps, error)) << error;
    ASSERT_GT(steps.PlayCount(), 2);

    // The tape, fed what the bottom seat's client received, the extras after the first play.
    tolvane::results::HandTape tape;
    tolvane::table::TableState table;
    table.Seats[0].SeatFlag = steps.viewFlag;
    bool finished = false;
    for (std::size_t i = 0; i < steps.packets.size(); ++i) {
        finished = tape.Received(table, steps.packets[i]) || finished;
        if (i + 1 == steps.plays[0])
            for (const wire::Packet& p : extras)
                EXPECT_FALSE(tape.Received(table, p));
    }
    ASSERT_TRUE(finished);
    const std::optional<wire::HandFile> kept = tape.TakeFinished();
    ASSERT_TRUE(kept);
    std::vector<wire::Packet> keptPackets;
    for (const wire::HandFilePacket& r : kept->packets)
        keptPackets.push_back(r.packet);
    check(keptPackets, "tape");

    // The steps of a file holding the extras.
    auto at = std::find_if(
        played.packets.begin(), played.packets.end(),
        [](const wire::HandFilePacket& r) { return r.packet.CommandCode() == wire::CmdTurn; });
    for (const wire::Packet& p : extras)
        at = std::next(played.packets.insert(at, {at->offsetMs, p}));
    HandSteps withExtras;
    ASSERT_TRUE(BuildHandSteps(played, withExtras, error)) << error;
    check(withExtras.packets, "steps");
}
