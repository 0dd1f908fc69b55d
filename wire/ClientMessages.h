// The messages the client sends, and the chat packet that travels both ways. Records mirror the
// wire as ServerMessages.h does; every packet starts as 272 zero bytes. The own seat flag goes to
// offset 6 of every table message.
#pragma once

#include "wire/Commands.h"
#include "wire/Packet.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace wire
{

// PlayOrPass (7): 6 own seat flag; 15 ActionPass or ActionPlay. A play: 17 number of cards n,
// 18 combination type, 20..20+n-1 the card id of each card (16 and 19 stay 0).
inline constexpr std::size_t PlayIdSlots = 5; // the largest combination
struct PlayOrPass {
    std::uint8_t seatFlag = 0;
    std::uint8_t action = 0;
    std::uint8_t count = 0;
    std::uint8_t playType = 0;
    std::array<std::uint8_t, PlayIdSlots> ids{};
    bool operator==(const PlayOrPass&) const = default;
};
Packet EncodePlayOrPass(const PlayOrPass& m);
std::optional<PlayOrPass> DecodePlayOrPass(const Packet& p);
PlayOrPass Pass(std::uint8_t seatFlag);

// Continue / Leave (16): 6 own seat flag; continue: 15 = 1; leave: 14 = 1, 15 = 0.
struct TableRequest {
    std::uint8_t seatFlag = 0;
    std::uint8_t leave = 0; // 14
    std::uint8_t ready = 0; // 15
    bool IsLeave() const { return leave == 1; }
    bool IsContinue() const { return leave != 1 && ready == 1; }
    bool operator==(const TableRequest&) const = default;
};
Packet EncodeTableRequest(const TableRequest& m);
std::optional<TableRequest> DecodeTableRequest(const Packet& p);
Packet EncodeContinue(std::uint8_t seatFlag);
Packet EncodeLeave(std::uint8_t seatFlag);

// Login (18) and ReconnectLogin (28): 2 = 0; 16.. the account, 32.. the credential (single-byte
// bytes; an account longer than 16 bytes runs on into 32 and is overwritten there by the
// credential); no seat flag. The reconnect login is the same packet with code 28 and the session
// token at 260..261.
inline constexpr std::size_t AccountOffset = 16;
inline constexpr std::size_t AccountWidth = 16;
inline constexpr std::size_t CredentialOffset = 32;
struct Login {
    QByteArray account;
    QByteArray credential;
    bool reconnect = false;
    SessionToken token{};         // reconnect only
    std::uint32_t watchTable = 0; // a watcher's login (WatchMessages.h): the table; 0 = none
    bool operator==(const Login&) const = default;
};
// Nothing when a text does not fit between its offset and the end of the packet.
std::optional<Packet> EncodeLogin(const Login& m);
// The account as far as 31, the credential as far as 259.
std::optional<Login> DecodeLogin(const Packet& p);
// Turns a login packet into the reconnect login in place: code 28 and the token.
void MakeReconnectLogin(Packet& login, const SessionToken& token);

// KeepAlive (24): 6 own seat flag.
struct KeepAlive {
    std::uint8_t seatFlag = 0;
    bool operator==(const KeepAlive&) const = default;
};
Packet EncodeKeepAlive(const KeepAlive& m);
std::optional<KeepAlive> DecodeKeepAlive(const Packet& p);

// Chat (19), both ways: 6 the sender's seat flag (0 from the server: no sender); 9 = 1 with a
// voice phrase; 11 the whisper target's seat flag or 0; 13 voice phrase letter ('a'); 15 voice
// phrase number; 16..215 the text (double-byte, never a split character). The client sends at
// most ChatMaxChars characters; the encoder only keeps the field's 200 bytes.
inline constexpr int ChatMaxChars = 100;
inline constexpr std::size_t ChatTextWidth = 200;
struct Chat {
    std::uint8_t seatFlag = 0;
    std::uint8_t voice = 0;
    std::uint8_t target = 0;
    std::uint8_t voiceLetter = 0;
    std::uint8_t voiceNumber = 0;
    QString text;
    bool operator==(const Chat&) const = default;
};
Packet EncodeChat(const Chat& m);
std::optional<Chat> DecodeChat(const Packet& p);
// A chat packet addressed to one seat (a whisper): no watcher reads it and no kept hand holds it.
inline constexpr std::size_t ChatTargetOffset = 11;
bool IsWhisper(const Packet& p);

} // namespace wire
