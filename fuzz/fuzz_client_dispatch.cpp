// The table window's packet handlers on any packets. Each input is a fresh window, built the
// way start-up builds it, told of an accepted login and four players (own seat 1), then handed
// the input cut into 272-byte packets, as the pump hands them over.
#include "FuzzSupport.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "lobby/Leaving.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/Screen.h"
#include "protocol/Departures.h"
#include "protocol/Dispatcher.h"
#include "table/PictureTables.h"
#include "table/TableLayout.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <QCoreApplication>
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    PrepareFuzzEnvironment();
    FuzzApplication(argc, argv);
    DeparturePauseMs = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::ExitRecorder exits;
    platform::MessageBoxRecorder boxes;
    {
        MainForm f;
        SizeTableForScreen(f, platform::ScreenSize());
        f.Table = TableState{};
        f.ChatData.ChatAllowed = true;
        BuildPictureTables(f.Pictures, f.LayoutScaleX);
        BuildPlayerPanels(f);
        BuildPlayArea(f);
        LoadExitWindowPictures(f);
        f.Table.Seats[0].Account = QStringLiteral("alice");

        DispatchPacket(f, LoginAccepted());
        const char* names[] = {"alice", "bob", "carol", "dave"};
        for (int i = 0; i < 4; ++i)
            DispatchPacket(f, PlayerInfo(1 << i, names[i]));

        // Going home is recorded, not done, so every packet of the input is handled whatever
        // the ones before it did: the handlers must hold in any state they can leave.
        for (std::size_t at = 0; at < size && at / wire::PacketSize < MaxPackets;
             at += wire::PacketSize) {
            wire::Packet p;
            std::memcpy(p.data(), data + at, std::min(wire::PacketSize, size - at));
            DispatchPacket(f, p);
        }
        // Whatever the handlers posted runs before the window goes.
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
