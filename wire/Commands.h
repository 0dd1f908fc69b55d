// Every command code at offset 3 (the message table, Messages.h, says what each one is), the
// sub-type values the messages share, and the session token at 260..261.
#pragma once

#include "wire/Packet.h"

#include <array>
#include <cstdint>

namespace wire
{

// Server to client.
inline constexpr std::uint8_t CmdHandStart = 1;
inline constexpr std::uint8_t CmdTurn = 6;
inline constexpr std::uint8_t CmdHandResult = 9;
inline constexpr std::uint8_t CmdDeparture = 16;
inline constexpr std::uint8_t CmdLoginResult = 18;
inline constexpr std::uint8_t CmdPlayerInfo = 20;
inline constexpr std::uint8_t CmdPlayerQuit = 21;
inline constexpr std::uint8_t CmdGameOver = 22;
inline constexpr std::uint8_t CmdReady = 23;
inline constexpr std::uint8_t CmdReconnectResult = 29;
// Both ways: a chat line up, the line as the table sees it down.
inline constexpr std::uint8_t CmdChat = 19;
// Client to server.
inline constexpr std::uint8_t CmdPlayOrPass = 7;
inline constexpr std::uint8_t CmdTableRequest = 16; // continue or leave
inline constexpr std::uint8_t CmdLogin = 18;
inline constexpr std::uint8_t CmdKeepAlive = 24;
inline constexpr std::uint8_t CmdReconnectLogin = 28;
// Watching and the hall's table list: the server's own additions (WatchMessages.h).
inline constexpr std::uint8_t CmdWatchLogin = 26;       // up
inline constexpr std::uint8_t CmdTableListRequest = 30; // up
inline constexpr std::uint8_t CmdTableList = 31;        // down
inline constexpr std::uint8_t CmdSeatChoice = 32;       // up
// The hall's account requests (AccountMessages.h).
inline constexpr std::uint8_t CmdAccountRequest = 33; // up
inline constexpr std::uint8_t CmdAccountAnswer = 34;  // down
// The hall's question for its user's account as the server keeps it (WatchMessages.h).
inline constexpr std::uint8_t CmdAccountQuestion = 35; // up
// Down, and nothing to the client.
inline constexpr std::uint8_t CmdNothing = 2;

// LoginResult and ReconnectResult outcomes (any other login value: verification failed).
inline constexpr std::uint8_t LoginAccepted = 1;
inline constexpr std::uint8_t LoginStartFailed = 2;
inline constexpr std::uint8_t LoginRefused = 3;
// Ours, beyond the three: the server cannot check logins now (its database does not answer), and
// the account plays at another server of the same database.
inline constexpr std::uint8_t LoginUnavailable = 4;
inline constexpr std::uint8_t LoginElsewhere = 5;
// Turn sub-types, the turn kinds (any other value: an ordinary turn).
inline constexpr std::uint8_t TurnOrdinary = 0;
inline constexpr std::uint8_t TurnNewTrick = 1;  // trick over; the next seat leads and may not pass
inline constexpr std::uint8_t TurnClearOnly = 9; // the table is cleared only
inline constexpr std::uint8_t TurnHandOver = 10; // as TurnNewTrick, but no turn buttons
// Departure sub-types (0 and 2: nothing; any other value: coin shortage).
inline constexpr std::uint8_t DepartureRunAway = 1;
inline constexpr std::uint8_t DepartureCoinShortage = 3;
// PlayOrPass actions.
inline constexpr std::uint8_t ActionPass = 1;
inline constexpr std::uint8_t ActionPlay = 2;

using SessionToken = std::array<std::uint8_t, 2>;

inline SessionToken ReadToken(const Packet& p)
{
    return {p.U8(TokenOffset), p.U8(TokenOffset + 1)};
}
inline void WriteToken(Packet& p, const SessionToken& token)
{
    p.SetU8(TokenOffset, token[0]);
    p.SetU8(TokenOffset + 1, token[1]);
}

} // namespace wire
