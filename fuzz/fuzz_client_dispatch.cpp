// The table's packet handlers on any packets. One table window is built per process, the way
// start-up builds it, with every folder's parts beside it, and told once of an accepted login and
// four players (own seat 1). Each input starts from those seated records with empty lists and
// queues and is handed over cut into 272-byte packets, as the pump hands them over.
#include "FuzzSupport.h"
#include "app/Startup.h"
#include "audio/AudioParts.h"
#include "chat/ChatParts.h"
#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/Leaving.h"
#include "lobby/LobbyParts.h"
#include "lobby/OtherExitWindow.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/Screen.h"
#include "play/IllegalPlayWindow.h"
#include "play/PlayParts.h"
#include "protocol/ClientParts.h"
#include "protocol/Departures.h"
#include "protocol/Dispatcher.h"
#include "protocol/ReconnectState.h"
#include "results/HandRecordFile.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "table/PictureTables.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>

namespace
{

constexpr std::size_t MaxPackets = 24;

wire::Packet LoginAccepted()
{
    wire::Packet p = wire::EncodeLoginResult({0, 15, wire::LoginAccepted, QString()});
    wire::WriteToken(p, {0x34, 0x12});
    return p;
}

wire::Packet PlayerInfo(int flag, const char* account)
{
    wire::PlayerInfo m;
    m.recipientFlag = 1;
    m.nickname = QString::fromLatin1(account);
    m.avatar = QString::fromLatin1(flag % 2 ? "m3" : "w2");
    m.sex = std::uint8_t(flag % 2);
    m.coins = 30000;
    m.logins = 3;
    m.account = QString::fromLatin1(account);
    m.title = QStringLiteral("大");
    m.voiceGroup = QStringLiteral("27");
    m.voiceSet = QStringLiteral("10");
    m.seatWord = std::uint8_t(flag);
    return wire::EncodePlayerInfo(m);
}

// Painting is the controls' own business, not the handlers': under the sanitizers it cost more
// than the handlers did.
struct NoPainting : QObject {
    bool eventFilter(QObject*, QEvent* e) override
    {
        return e->type() == QEvent::UpdateRequest || e->type() == QEvent::UpdateLater ||
               e->type() == QEvent::Paint;
    }
};

// The table window and what the handlers keep beside it, built once.
struct Client {
    TableForm Window;
    AudioParts Audio;
    ChatParts Chat;
    ResultsParts Results;
    LobbyParts Lobby;
    PlayParts Play;
    ReconnectState Reconnect;
    ClientParts Parts{Window, Audio, Chat, Results, Lobby, Play, Reconnect};

    Client()
    {
        Lobby.frmExit = new ExitWindow(&Window);
        Lobby.frmOtherExit = new OtherExitWindow(&Window);
        Results.Score = new ScoreWindow(&Window);
        Results.Hero = new HeroWindow(&Window);
        Results.Information = new InformationWindow(&Window);
        Chat.Talk = new TalkWindow(&Window);
        Chat.huifu = new PhraseWindow(&Window);
        Play.ChuPai = new IllegalPlayWindow(Window.Pic1);

        SizeTableForScreen(Window, platform::ScreenSize());
        BuildPictureTables(Window.Pictures, Window.LayoutScaleX);
        BuildPlayerPanels(Window);
        BuildPlayArea(Window);
        LoadExitWindowPictures(Lobby, Window);
    }

    // The records as the login result and the four player infos leave them, taken once.
    struct Records {
        TableState Table;
        PumpState Pump;
        ChatState Chat;
        ResultsState Results;
        PlayState Play;
    } Seated;

    void Seat()
    {
        platform::ExitRecorder exits;
        platform::MessageBoxRecorder boxes;
        Window.Table.Seats[0].Account = QStringLiteral("alice");
        Play.State.VoiceSeed = 1;
        DispatchPacket(Parts, LoginAccepted());
        const char* names[] = {"alice", "bob", "carol", "dave"};
        for (int i = 0; i < 4; ++i)
            DispatchPacket(Parts, PlayerInfo(1 << i, names[i]));
        Seated = {Window.Table, Window.Pump, Chat.State, Results.State, Play.State};
    }

    // Each input starts from the seated records and empty lists and queues; the controls keep
    // their pictures, places and captions (an input that emptied a seat leaves its labels empty,
    // which the handlers must hold with as well).
    void Reset()
    {
        Window.Table = Seated.Table;
        Window.Pump = Seated.Pump;
        Chat.State = Seated.Chat;
        Results.State = Seated.Results;
        Play.State = Seated.Play;
        Window.Transport.Reset();
        Window.Timerformer->stop();
        Window.TimerChat->stop();
        Window.TimerKeepAlive->stop();
        Window.Sysmsg.ForEach([](platform::ListBoxControl& l) { l.Clear(); });
        Chat.Talk->Text1->Clear();
        // The hand record file starts empty too, so it stays small and an input does the same
        // work whatever ran before it.
        QFile::remove(HandRecordPath());
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    PrepareFuzzEnvironment();
    FuzzApplication(argc, argv).installEventFilter(new NoPainting);
    DeparturePauseMs = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Going home and message boxes are recorded, not done, so every packet of the input is
    // handled whatever the ones before it did: the handlers must hold in any state they can leave.
    platform::ExitRecorder exits;
    platform::MessageBoxRecorder boxes;
    static Client* client = [] { // never destroyed, as the application
        auto* c = new Client;
        c->Seat();
        return c;
    }();
    client->Reset();

    for (std::size_t at = 0; at < size && at / wire::PacketSize < MaxPackets;
         at += wire::PacketSize) {
        wire::Packet p;
        std::memcpy(p.data(), data + at, std::min(wire::PacketSize, size - at));
        DispatchPacket(client->Parts, p);
    }
    // Whatever the handlers posted runs before the next input; the controls' own timers (a list's
    // delayed layout) and the window system are left alone, the handlers' timers are stopped.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
