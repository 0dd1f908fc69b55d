// tolvane-screens OUTDIR: builds the table window offscreen for the screen TOLVANE_SCREEN names
// and writes pictures of it: the empty table after start-up, a scene in the middle of a hand
// laid out by the table's own placement functions, the illegal-play notice, the record board
// after a hand, the side windows (the settings window also with two toggles clicked, over the
// second cloth), a spectator's view fed by the packets a watcher receives, a replay of a hand
// played by bots (in the middle, with a bomb on the table, and at its end), and the hall. At a
// device pixel ratio other than 1 (e.g. QT_SCALE_FACTOR=2) the file names carry "@Nx".
#include "app/MainForm.h"
#include "app/Startup.h"
#include "audio/SettingsWindow.h"
#include "audio/SoundSettings.h"
#include "chat/ChatEntry.h"
#include "chat/PhraseWindow.h"
#include "chat/Phrases.h"
#include "chat/TalkWindow.h"
#include "hall/HallCommandLine.h"
#include "hall/HallWatchList.h"
#include "hall/HallWindow.h"
#include "lobby/ButtonRowClicks.h"
#include "lobby/ExitWindow.h"
#include "lobby/Leaving.h"
#include "platform/ListBoxControl.h"
#include "platform/MessageWindow.h"
#include "platform/Screen.h"
#include "play/IllegalPlayWindow.h"
#include "protocol/Dispatcher.h"
#include "replay/HandPlayback.h"
#include "replay/HandSteps.h"
#include "results/HandResult.h"
#include "results/HeroWindow.h"
#include "results/RecordWindows.h"
#include "results/ScoreWindow.h"
#include "rules/rules.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "table/PictureTables.h"
#include "table/TableLayout.h"
#include "tools/samplehand/SampleHand.h"
#include "wire/ServerMessages.h"
#include "wire/WatchMessages.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace tolvane::hall;
using namespace tolvane::replay;

namespace
{

// Every scene starts here: the table sized for the current screen, its pictures, panels and play
// area built, and the "connecting" line shown in the first message box.
void Construct(MainForm& f)
{
    SizeTableForScreen(f.Window, platform::ScreenSize());
    BuildPictureTables(f.Window.Pictures, f.Window.LayoutScaleX);
    BuildPlayerPanels(f.Window);
    BuildPlayArea(f.Window);

    ShowLocation(f.Window, QStringLiteral("休闲一区 第8桌"));
    f.Window.Sysmsg(0)->Clear();
    f.Window.Sysmsg(0)->AddItem(QStringLiteral("正在连接服务器..."));
}

// One seat's fixed sample data. `level` is a caption shown as it stands, and `points` fills the
// seat's score label.
struct Player {
    const char* name;
    const char* avatar;
    double coins;
    const char* level;
    int points;
};

// Captions come straight from the table below, with coins shown without decimals. A seat whose
// avatar name yields a negative index keeps its default picture. Ready marks appear only for seats
// 1 and 3, picked by coin count.
void SeatPlayers(MainForm& f)
{
    const Player players[4] = {{"云中漫步", "m3", 86500, "翰林", 25},
                               {"老王", "m12", 12800, "秀才", 10},
                               {"Lily_88", "w3", 45000, "举人", 0},
                               {"北风", "m5", 23000, "进士", 35}};
    for (int p = 0; p < 4; ++p) {
        const Player& pl = players[p];
        f.Window.Nid(p)->SetCaption(QString::fromUtf8(pl.name));
        f.Window.Cash(p)->SetCaption(QStringLiteral("%1金币").arg(pl.coins, 0, 'f', 0));
        f.Window.Level(p)->SetCaption(QString::fromUtf8(pl.level));
        const int v = AvatarPictureIndex(QLatin1String(pl.avatar));
        if (v >= 0)
            ShowResourcePicture(f.Window.Tou(p),
                                PictureIdOf(f.Window.Pictures.AvatarPics[std::size_t(v)]));
        f.Window.ImgDefen(p)->show();
        f.Window.LblDefen(p)->SetCaption(QString::number(pl.points));
        f.Window.LblDefen(p)->show();
        f.Window.LblDefen(p)->raise();
        if (p == 1 || p == 3) {
            const int mark = ReadyMarkIndex(pl.coins);
            ShowResourcePicture(f.Window.OK(p),
                                PictureIdOf(f.Window.Pictures.ReadyMarkPics[std::size_t(mark)]));
            f.Window.OK(p)->show();
            f.Window.OK(p)->raise();
        }
    }
}

// A hand frozen mid-trick for seat 0's view. Each call seats the players again.
void PlayScene(MainForm& f)
{
    SeatPlayers(f);

    // Own hand of 13 in hand order (kings, tens, fives first), two cards raised.
    const int hand[] = {61, 13, 42, 21, 17, 51, 47, 30, 44, 59, 25, 7, 4};
    SeatRecord& own = f.Window.Table.Seats[0];
    own.HandCount = 13;
    for (int i = 0; i < 13; ++i) {
        // Hand slot i uses picture i, so the later pair can take pictures 13 and 14 without
        // disturbing the hand.
        own.HandPicture[std::size_t(i)] = std::int16_t(i);
        ShowCardFace(f.Window, 0, i, hand[i]);
    }
    PlaceOwnHand(f.Window, 13, false);
    // Slots 7 and 8 are lifted a fifth of a card's height above the hand's baseline to show
    // selected cards.
    for (int slot : {7, 8}) {
        platform::ImageControl* card = f.Window.cardImage0(own.HandPicture[std::size_t(slot)]);
        card->move(card->x(), f.Window.Table.HandBaseLine - card->height() / 5);
    }

    // The own pair of sixes just played.
    ShowCardFace(f.Window, 0, 13, 6);
    ShowCardFace(f.Window, 0, 14, 54);
    const int pair[] = {13, 14};
    PlaceOwnPlayedCards(f.Window, pair, 2);

    // Left: a straight; top: three sevens, then a pass; right: a bomb of four eights.
    const int straight[] = {9, 26, 43, 60, 45};
    for (int i = 0; i < 5; ++i)
        ShowCardFace(f.Window, 1, i, straight[i]);
    PlacePlayedCards(f.Window, 1, 0, 5);
    const int trio[] = {23, 39, 55};
    for (int i = 0; i < 3; ++i)
        ShowCardFace(f.Window, 2, i, trio[i]);
    PlacePlayedCards(f.Window, 2, 0, 3);
    const int bomb[] = {8, 24, 40, 56};
    for (int i = 0; i < 4; ++i)
        ShowCardFace(f.Window, 3, i, bomb[i]);
    PlacePlayedCards(f.Window, 3, 0, 4);

    // The fans show 14, 7 and 2 cards still held by seats 1, 2 and 3.
    PlaceFan(f.Window, 1, 14);
    PlaceFan(f.Window, 2, 7);
    PlaceFan(f.Window, 3, 2);
    ShowViewButtons(f.Window, true);

    SetButtonPicture(235, f.Window.Speak(2));
    f.Window.Speak(2)->show();
    f.Window.Speak(2)->raise();
    ShowResourcePicture(f.Window.Speak(3), PictureIdOf(f.Window.Pictures.BubblePics[14]));
    f.Window.Speak(3)->show();
    f.Window.Speak(3)->raise();

    ShowResourcePicture(f.Window.first(2), PictureIdOf(f.Window.Pictures.FinishOrderPics[0]));
    f.Window.first(2)->show();
    f.Window.first(2)->raise();

    PlaceCountdownClock(f.Window, 0);
    f.Window.Number->SetCaption(QStringLiteral("12"));
    f.Window.Time_Img->show();
    f.Window.Number->show();
    f.Window.Time_Img->raise();
    f.Window.Number->raise();

    f.Window.lab_fenshu->SetCaption(QStringLiteral("35"));
    f.Window.Sysmsg(0)->Clear();
    f.Window.Sysmsg(0)->AddItem(QStringLiteral("欢迎来到 Tolvane！"));
    f.Window.Sysmsg(1)->Clear();
    f.Window.Sysmsg(1)->AddItem(QStringLiteral("老王：快点出牌吧"));

    AnNiuMouseMove(f.Window, 7);
}

// A spectator at the start of a trick, from the packets the server's public view sends: four
// seats, no hand at the bottom, three plays and a pass.
void SpectatorScene(MainForm& f)
{
    // Set before any packet is dispatched, so the handlers treat every seat as another player's.
    f.Window.Table.SpectatorMode = true;
    const Player players[4] = {{"云中漫步", "m3", 86500, "第三级", 0},
                               {"老王", "m12", 12800, "第二级", 0},
                               {"Lily_88", "w3", 45000, "第五级", 0},
                               {"北风", "m5", 23000, "第四级", 0}};
    for (int seat = 0; seat < 4; ++seat) {
        wire::PlayerInfo m;
        m.recipientFlag = 0;
        m.nickname = QString::fromUtf8(players[seat].name);
        m.avatar = QLatin1String(players[seat].avatar);
        // An avatar name starting with 'm' gives sex 1, any other gives 0.
        m.sex = players[seat].avatar[0] == 'm' ? 1 : 0;
        m.coins = std::uint64_t(players[seat].coins);
        m.levelName = QString::fromUtf8(players[seat].level);
        m.account = QStringLiteral("p%1").arg(seat);
        m.title = QStringLiteral("新手上路");
        // The seat goes as a one-bit word, so seat 3 becomes 8.
        m.seatWord = std::uint8_t(1 << seat);
        DispatchPacket(f.Parts(), wire::EncodePlayerInfo(m));
    }
    wire::HandStart deal;
    deal.otherFlags = {2, 4, 8};
    deal.otherCounts = {14, 13, 13};
    wire::Packet dealt = wire::EncodeHandStart(deal);
    // The watched seat's own count is written straight into the packet as 14, next to the 14, 13
    // and 13 of the other three.
    dealt.SetU8(wire::WatchedSeatZeroCountOffset, 14);
    DispatchPacket(f.Parts(), dealt);

    // Card words: suit flag, rank, id = suit index × 13 + rank − 4.
    const auto card = [](int suitIndex, int rank) {
        // For example, card(1, 6) gives suit flag 2, rank 6 and id 1 × 13 + 6 − 4 = 15.
        return std::uint32_t(rules::MakeCard(1 << suitIndex, rank, suitIndex * 13 + rank - 4));
    };
    // Unlike the sample hand's turns, nextFlag is always one seat's bit here, and the total shown
    // is the actor's.
    const auto turn = [&](int actor, int next, int sub, std::vector<std::uint32_t> cards, int type,
                          int trickPoints) {
        wire::Turn m;
        m.actorFlag = std::uint8_t(1 << actor);
        m.nextFlag = std::uint8_t(1 << next);
        m.subType = std::uint8_t(sub);
        m.count = std::uint8_t(cards.size());
        std::copy(cards.begin(), cards.end(), m.cards.begin());
        m.playType = std::uint8_t(type);
        m.trickPoints = std::uint8_t(trickPoints);
        m.totalFlag = m.actorFlag;
        DispatchPacket(f.Parts(), wire::EncodeTurn(m));
    };
    // The right seat leads; the top seat's pass is the last thing that happened.
    turn(3, 3, 1, {}, 0, 0);
    turn(3, 0, 0, {card(0, 6), card(1, 6)}, rules::Pair, 0);
    turn(0, 1, 0, {card(2, 9), card(3, 9)}, rules::Pair, 0);
    turn(1, 2, 0, {card(0, 13), card(2, 13)}, rules::Pair, 20);
    turn(2, 3, 0, {}, 0, 20);
    f.Window.Sysmsg(0)->AddItem(QStringLiteral("eve 进来旁观"));
}

// Shows the widget and lets up to five rounds of events run, each for at most 20 ms, so layout and
// painting settle before the grab. It prints which file it wrote or failed to write and returns
// that result.
bool Save(QWidget& w, const QString& path)
{
    w.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool saved = w.grab().save(path);
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << '\n';
    return saved;
}

// The table with the side windows open over it, each where it stands on the screen.
bool SaveWithSideWindows(MainForm& f, const std::vector<QWidget*>& windows, const QString& path)
{
    f.Window.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QPixmap picture = f.Window.grab();
    QPainter painter(&picture);
    for (QWidget* w : windows)
        if (w->isVisible())
            painter.drawPixmap(f.Window.mapFromGlobal(w->pos()), w->grab());
    painter.end();
    const bool saved = picture.save(path);
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << path << '\n';
    return saved;
}

// One seat's HandResult as the server sends it.
wire::Packet Result(int seatFlag, int finish, int cardPoints, int finalScore, int place, int delta,
                    int outcome, std::uint64_t total, std::uint64_t amount, int level,
                    const std::vector<std::uint32_t>& held = {})
{
    wire::HandResult r;
    r.seatFlag = std::uint8_t(seatFlag);
    r.stake = 10;
    r.moneyKind = 1; // coins
    r.count = std::uint8_t(held.size());
    std::copy(held.begin(), held.end(), r.remaining.begin());
    r.finishOrder = std::uint8_t(finish);
    r.cardPoints = std::uint8_t(cardPoints);
    r.finalScoreSize = std::uint8_t(std::abs(finalScore));
    r.sign = finalScore < 0 ? 2 : 1;
    r.place = std::uint8_t(place);
    r.deltaSize = std::uint8_t(delta);
    r.outcome = std::uint8_t(outcome);
    r.total = total;
    r.finalAmount = amount;
    r.level = std::uint8_t(level);
    return wire::EncodeHandResult(r);
}

// The end of a normal hand: the four results, the left seat still holding three cards.
void FinishHand(MainForm& f)
{
    SeatPlayers(f);
    for (int p = 0; p < 4; ++p) {
        f.Results.Score->ID(p)->SetCaption(f.Window.Nid(p)->Caption());
        f.Results.Score->Tou(p)->SetPicture(f.Window.Tou(p)->Picture());
    }
    f.Window.Table.Seats[0].SeatFlag = 1;
    f.Window.Table.Seats[1].SeatFlag = 8;
    f.Window.Table.Seats[2].SeatFlag = 4;
    f.Window.Table.Seats[3].SeatFlag = 2;
    const auto word = [](int suitFlag, int rank, int id) {
        return std::uint32_t(rules::MakeCard(suitFlag, rank, id));
    };
    const wire::Packet results[] = {
        Result(1, 1, 35, 55, 1, 30, 1, 300, 291, 12),
        Result(2, 2, 20, 30, 2, 5, 1, 50, 49, 7),
        Result(4, 3, 30, 20, 3, 5, 2, 50, 50, 3),
        Result(8, 4, 15, -5, 4, 30, 2, 300, 300, 9,
               {word(4, 13, 36), word(2, 10, 19), word(1, 5, 1)}),
    };
    for (const wire::Packet& p : results)
        DispatchPacket(f.Parts(), p);
}

// Each scene builds its own MainForm inside a block, so one form is destroyed before the next is
// made. Putting `&& ok` last keeps every save running after an earlier failure.
bool SaveTableScenes(const QString& out, const QString& tag)
{
    bool ok = true;
    {
        MainForm f;
        Construct(f);
        ok = Save(f.Window, QStringLiteral("%1/table-empty-%2.png").arg(out, tag)) && ok;
    }
    {
        MainForm f;
        Construct(f);
        PlayScene(f);
        ok = Save(f.Window, QStringLiteral("%1/table-midhand-%2.png").arg(out, tag)) && ok;
    }
    {
        MainForm f;
        Construct(f);
        PlayScene(f);
        f.Play.ChuPai->ShowNotice();
        ok = Save(f.Window, QStringLiteral("%1/table-notice-%2.png").arg(out, tag)) && ok;
    }
    return ok;
}

bool SaveAfterHandScenes(const QString& out, const QString& tag)
{
    bool ok = true;
    {
        MainForm f;
        Construct(f);
        FinishHand(f);
        ok = Save(f.Window, QStringLiteral("%1/table-after-hand-%2.png").arg(out, tag)) && ok;
        ok = Save(*f.Results.Score, QStringLiteral("%1/record-board-%2.png").arg(out, tag)) && ok;
        // The exit window is opened with the table marked as in a game.
        f.Window.Table.InGame = true;
        ToggleExitWindow(f.Lobby, f.Window);
        ok = Save(*f.Lobby.frmExit, QStringLiteral("%1/exit-%2.png").arg(out, tag)) && ok;
        ok = Save(*f.Chat.Talk, QStringLiteral("%1/chat-%2.png").arg(out, tag)) && ok;
        ok = Save(*f.Chat.huifu, QStringLiteral("%1/phrases-%2.png").arg(out, tag)) && ok;
        // The settings window is loaded before it is saved, unlike the chat and phrase windows,
        // which are saved as they stand.
        LoadSettingsWindow(f.Audio, f.Window);
        ok = Save(*f.Audio.VosSet, QStringLiteral("%1/settings-%2.png").arg(out, tag)) && ok;
    }
    return ok;
}

bool SaveSideWindowScenes(const QString& out, const QString& tag)
{
    bool ok = true;
    {
        // The side windows open during a hand: chat and settings, then phrases and history.
        MainForm f;
        Construct(f);
        PlayScene(f);
        f.Chat.Talk->Text1->AddItem(QStringLiteral("老王说道： 快点出牌吧"));
        // Both windows are opened before the combined picture. Toggling settings again before
        // opening the phrases and history leaves it out of the second picture, since only visible
        // windows are drawn.
        ToggleTalkWindow(f.Chat, f.Window);
        ToggleSettingsWindow(f.Audio, f.Window);
        ok = SaveWithSideWindows(f, std::vector<QWidget*>{f.Chat.Talk, f.Audio.VosSet},
                                 QStringLiteral("%1/table-chat-settings-%2.png").arg(out, tag)) &&
             ok;
        ToggleSettingsWindow(f.Audio, f.Window);
        TogglePhraseWindow(f.Chat, f.Window, 2);
        OpenHeroBoard(f.Results, f.Window);
        ok = SaveWithSideWindows(f, std::vector<QWidget*>{f.Chat.huifu, f.Results.Hero},
                                 QStringLiteral("%1/table-phrases-history-%2.png").arg(out, tag)) &&
             ok;
    }
    {
        // Effects off and the second cloth chosen: the toggles show the other pictures and the
        // table repaints at once.
        MainForm f;
        Construct(f);
        PlayScene(f);
        ToggleSettingsWindow(f.Audio, f.Window);
        // Both toggles are clicked with the settings window open, and the table is saved
        // afterwards to show the second cloth.
        SettingsToggleClick(f.Audio, f.Window, SettingsWindow::Effects);
        SettingsToggleClick(f.Audio, f.Window, SettingsWindow::Background);
        ok =
            Save(*f.Audio.VosSet, QStringLiteral("%1/settings-toggled-%2.png").arg(out, tag)) && ok;
        ok = Save(f.Window, QStringLiteral("%1/table-blue-%2.png").arg(out, tag)) && ok;
    }
    return ok;
}

bool SaveSpectatorAndReplay(const QString& out, const QString& tag)
{
    bool ok = true;
    {
        // The handlers minimise and restore the hall: a stand-in answers as it.
        MessageWindow lobby;
        // The listener must exist while the spectator scene runs and is saved, so it is created
        // before the form in the same block.
        lobby.listen(HallWindowCaption, nullptr);
        MainForm f;
        Construct(f);
        SpectatorScene(f);
        ok = Save(f.Window, QStringLiteral("%1/table-spectator-%2.png").arg(out, tag)) && ok;
    }
    {
        // The replay: just after seat 1's bomb, then the end with the record board.
        HandSteps steps;
        std::string error;
        ok = BuildHandSteps(MakeSampleHand(true), steps, error) && ok;
        int bomb = 0;
        // For each play k, the packet just before plays[k] is decoded. The first four-of-a-kind
        // gives position k + 1, the moment after that play. If no bomb is found, the position
        // stays 0.
        for (int k = 0; k < steps.PlayCount() && bomb == 0; ++k) {
            const auto turn = wire::DecodeTurn(steps.packets[steps.plays[std::size_t(k)] - 1]);
            if (turn && turn->playType == rules::FourOfAKind)
                bomb = k + 1;
        }
        HandPlayback playback(steps);
        ok = playback.ShowAt(bomb, error) && ok;
        ok = Save(playback.Window(), QStringLiteral("%1/replay-bomb-%2.png").arg(out, tag)) && ok;
        // The end position shows the finished hand together with its record board.
        ok = playback.ShowAt(steps.EndPosition(), error) && ok;
        ok = Save(playback.Window(), QStringLiteral("%1/replay-end-%2.png").arg(out, tag)) && ok;
    }
    return ok;
}

bool SaveHall(const QString& out, qreal ratio)
{
    bool ok = true;
    HallOptions options;
    options.account = QStringLiteral("云中漫步");
    options.coins = 86500;
    options.location = QStringLiteral("休闲一区");
    HallWindow hall(options);
    hall.showAccount({options.account, 86500, QStringLiteral("第十二级")});
    // Four tables with 4, 3, 2 and 1 people and 0, 2, 4 and 6 watchers. The second table is not
    // playing, and the third does not accept watchers.
    std::vector<wire::TableListEntry> tables(4);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        tables[i].table = std::uint32_t(i + 1);
        tables[i].seatsTaken = 4;
        tables[i].people = std::uint8_t(4 - i);
        tables[i].watchers = std::uint8_t(2 * i);
        tables[i].playing = i != 1;
        tables[i].acceptsWatchers = i != 2;
    }
    tables[3].host = QStringLiteral("10.0.0.7"); // another server of the same database
    tables[3].port = 16457;
    hall.watchList()->setTables(tables);
    // The hall's file name carries no screen size, only "@Nx" when the ratio is not 1.
    ok = Save(hall, QStringLiteral("%1/hall%2.png")
                        .arg(out, ratio != 1.0 ? QStringLiteral("@%1x").arg(ratio) : QString())) &&
         ok;
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    // Unless a platform is already chosen, Qt renders offscreen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("build/screens");
    if (!QDir().mkpath(out)) {
        QTextStream(stderr) << "cannot make " << out << '\n';
        return 1;
    }
    const QSize screen = platform::ScreenSize();
    // For example, a 1024×768 screen at ratio 2 gives the tag "1024x768@2x".
    QString tag = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    const qreal ratio = qApp->devicePixelRatio();
    if (ratio != 1.0)
        tag += QStringLiteral("@%1x").arg(ratio);

    // Every group runs even after one fails, and the exit code is 1 if any picture could not be
    // written.
    bool ok = SaveTableScenes(out, tag);
    ok = SaveAfterHandScenes(out, tag) && ok;
    ok = SaveSideWindowScenes(out, tag) && ok;
    ok = SaveSpectatorAndReplay(out, tag) && ok;
    // The hall is pictured only at a 1024×768 screen size.
    if (screen == QSize(1024, 768))
        ok = SaveHall(out, ratio) && ok;
    return ok ? 0 : 1;
}
