// The table's packet handlers on any packets, as the dispatcher decides them: on the plain records
// alone, without a window. The records are told once of an accepted login and four players (own
// seat 1); each input starts from those seated records and is handed over cut into 272-byte
// packets, as the pump hands them over. What the view would show is decided and dropped; a packet
// the handlers ignore or refuse must leave the records as they were.
#include "FuzzSupport.h"
#include "play/PlayState.h"
#include "protocol/ClientRecords.h"
#include "protocol/Dispatcher.h"
#include "results/ResultsState.h"
#include "table/PictureTables.h"
#include "table/PumpState.h"
#include "table/TableState.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <cstring>

using namespace tolvane::protocol;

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

// What the handlers decide on, as a 1024 x 768 table (layout scale 1) has it.
struct Records {
    TableState Table;
    PumpState Pump;
    ResultsState Results;
    PlayState Play;

    bool operator==(const Records&) const = default;
};

struct Client {
    PictureTables Pictures;
    Records Live;
    Records Seated; // as the login result and the four player infos leave them
    ClientRecords View{Live.Table, Live.Pump, Live.Results, Live.Play, Pictures, 1.0, 1.0};

    Client()
    {
        BuildPictureTables(Pictures, 1.0);
        ClearTableRecords(Live.Table, 1.0, 1.0);
        Live.Table.Seats[0].Account = QStringLiteral("alice");
        Live.Play.VoiceSeed = 1;
        DecidePacket(View, LoginAccepted());
        const char* names[] = {"alice", "bob", "carol", "dave"};
        for (int i = 0; i < 4; ++i)
            DecidePacket(View, PlayerInfo(1 << i, names[i]));
        Seated = Live;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PrepareFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Client* client = new Client; // never destroyed, as the records of a running client
    client->Live = client->Seated;
    for (std::size_t at = 0; at < size && at / wire::PacketSize < MaxPackets;
         at += wire::PacketSize) {
        wire::Packet p;
        std::memcpy(p.data(), data + at, std::min(wire::PacketSize, size - at));
        const Records before = client->Live;
        const PacketDecision d = DecidePacket(client->View, p);
        // A packet a handler ignores or refuses changes nothing.
        if (d.Status != wire::HandlerStatus::Handled && !(client->Live == before))
            __builtin_trap();
    }
    return 0;
}
