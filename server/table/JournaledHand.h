// One hand in play as its journal keeps it: the seats and their cards as dealt, then each
// accepted play and pass, each seat held for a lost connection or back, each seat a bot took
// over. A journal is a run of records, each [length u32][CRC-32 u32][payload], little-endian;
// the first says the format's version. Enough to rebuild the hand exactly after a crash.
#pragma once

#include "rules/rules.h"
#include "server/table/Namespace.h"
#include "server/table/PlayerProfile.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolvane::server::table
{

struct JournaledHand {
    static constexpr int Version = 1;

    struct Seat {
        PlayerProfile profile;
        quint16 token = 0; // a person's session token, which its reconnect brings
        std::vector<rules::CardWord> dealt;
        bool held = false;    // its connection was lost
        int seen = -1;        // while held: the moves it was told of; -1: not even the deal
        bool standIn = false; // a bot plays it for the account sent away
    };
    struct Move {
        int seat = -1;
        bool pass = false;
        std::vector<int> ids; // the cards played
    };

    int table = 0;
    int handNumber = 0;
    QString handId; // the audit row's: a hand is stored once
    std::uint32_t stake = 0;
    int leader = 0;
    std::array<Seat, 4> seats;
    std::vector<Move> moves;
    qint64 turnStartedMs = 0; // wall time the turn in play began (the last move, or the deal)
    qint64 lastRecordMs = 0;  // wall time of the last record: the crash came after it
    qsizetype length = 0;     // bytes of the whole records read (not written)

    // Records. The start names every seat (held ones with seen -1).
    static QByteArray Start(const JournaledHand& hand, qint64 wallMs);
    static QByteArray Played(int seat, std::span<const int> ids, qint64 wallMs);
    static QByteArray Passed(int seat, qint64 wallMs);
    static QByteArray Held(int seat, qint64 wallMs);
    static QByteArray Back(int seat, qint64 wallMs);
    static QByteArray StoodIn(int seat, qint64 wallMs);

    // A whole journal; nothing, and why, when it is damaged or of another version. A last
    // record cut short is the write a crash interrupted, which nobody was told of: left out.
    static std::optional<JournaledHand> Read(std::span<const std::uint8_t> bytes, QString* why);
};

} // namespace tolvane::server::table
