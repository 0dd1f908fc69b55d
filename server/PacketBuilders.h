// One builder per message the server sends. Token bytes 260..261 are stamped by the connection.
#pragma once

#include "rules/rules.h"
#include "server/Packet.h"
#include "server/PlayerProfile.h"

#include <array>
#include <cstdint>
#include <vector>

namespace PacketBuilders
{

enum Command : int {
    CmdHandStart = 1,
    CmdTurn = 6,
    CmdPlayOrPass = 7,
    CmdHandResult = 9,
    CmdDeparture = 16, // also Continue / Leave from the client
    CmdLogin = 18,     // LoginResult to the client
    CmdChat = 19,
    CmdPlayerInfo = 20,
    CmdPlayerQuit = 21,
    CmdGameOver = 22,
    CmdReady = 23,
    CmdKeepAlive = 24,
    CmdReconnectLogin = 28,
    CmdReconnectResult = 29,
};

enum LoginOutcome : int { LoginAccepted = 1, LoginStartFailed = 2, LoginRefused = 3 };
enum TurnSubType : int { TurnOrdinary = 0, TurnNewTrick = 1, TurnClearOnly = 9, TurnHandOver = 10 };
enum DepartureSubType : int { DepartureRunAway = 1, DepartureCoinShortage = 3 };

Packet LoginResult(int outcome, int turnSeconds, int timeoutLimit, const QByteArray& webUrl);
Packet ReconnectResult(int outcome);
Packet PlayerInfo(int recipientFlag, int seatFlag, const PlayerProfile& profile, bool ready);
Packet Ready(int seatFlag, const QByteArray& account);
Packet HandStart(int recipientFlag, const std::vector<rules::CardWord>& hand,
                 const std::array<int, 3>& otherFlags, const std::array<int, 3>& otherCounts);

struct TurnFields {
    int actorFlag = 0;
    int nextFlag = 0;
    int subType = TurnOrdinary;
    std::vector<rules::CardWord> cards; // empty: the actor passed
    int playType = 0;
    int trickPoints = 0;
    int totalPoints = 0; // points total of the seat named by totalFlag
    int totalFlag = 0;
};
Packet Turn(const TurnFields& f);

struct ResultFields {
    int seatFlag = 0;
    std::uint32_t stake = 0;
    int moneyKind = 1; // 1 coins
    std::vector<rules::CardWord> remaining;
    int finishOrder = 0; // 1..4
    int cardPoints = 0;
    int finalScore = 0; // signed
    int place = 0;      // 1..4
    int delta = 0;      // signed points won (+) or lost (−)
    std::uint64_t total = 0;
    std::uint64_t finalAmount = 0;
    int level = 1;
};
Packet HandResult(const ResultFields& f);

Packet Departure(int subType, int seatMask);
Packet PlayerQuit(const QByteArray& account);
Packet GameOverNotice(const QString& text);
Packet ChatMessage(int senderFlag, int voiceFlag, int targetFlag, int voiceLetter, int voiceNumber,
                   const QByteArray& gbkText);

} // namespace PacketBuilders
