// The table window's packet handlers on any packets. Each input is a fresh window, built the
// way start-up builds it, told of an accepted login and four players (own seat 1), then handed
// the input cut into 272-byte packets, as the pump hands them over. A packet that sends the
// program home (it exits) ends the input, as it would end the program.
#include "FuzzSupport.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "lobby/Leaving.h"
#include "net/Packet.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/Screen.h"
#include "protocol/Departures.h"
#include "protocol/Dispatcher.h"
#include "table/PictureTables.h"
#include "table/TableLayout.h"

#include <QCoreApplication>
#include <cstring>

namespace
{

constexpr std::size_t MaxPackets = 24;

void PutText(Packet& p, std::size_t offset, const char* text)
{
    for (std::size_t i = 0; text[i] != 0; ++i)
        p.SetU8(offset + i, std::uint8_t(text[i]));
}

Packet LoginAccepted()
{
    Packet p;
    p.SetCommandCode(18);
    p[11] = 15;
    p[15] = 1;
    p[260] = 0x34;
    p[261] = 0x12;
    return p;
}

Packet PlayerInfo(int flag, const char* account)
{
    Packet p;
    p.SetCommandCode(20);
    p[6] = 1;
    PutText(p, 16, account);
    PutText(p, 48, flag % 2 ? "m3" : "w2");
    p[64] = std::uint8_t(flag % 2);
    p.SetU32(96, 30000);
    p.SetU32(152, 3);
    PutText(p, 168, account);
    p[184] = 0xB4; // 大
    p[185] = 0xF3;
    PutText(p, 210, "27");
    PutText(p, 218, "10");
    p[226] = std::uint8_t(flag);
    return p;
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

        for (std::size_t at = 0; at < size && !exits.Exited() && at / PacketSize < MaxPackets;
             at += PacketSize) {
            Packet p;
            std::memcpy(p.data(), data + at, std::min(PacketSize, size - at));
            DispatchPacket(f, p);
        }
        // Whatever the handlers posted runs before the window goes.
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
