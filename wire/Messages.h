// The message table: one row per message of the game connection, keyed on (direction, code),
// since a code may name one message going down and another going up (16, 18). Each row says
// which record and codec carry it, whether the client handles it, whether watchers see it and
// whether a kept hand holds it. The client's dispatcher, the server's public view, the client's
// hand tape and the replay's steps all read these rows, so they cannot disagree.
//
// A code no row names is ignored wherever it arrives: no handler runs, nothing is published,
// nothing is kept (the client still takes its session token).
#pragma once

#include "wire/AccountMessages.h"
#include "wire/ClientMessages.h"
#include "wire/Commands.h"
#include "wire/Packet.h"
#include "wire/ServerMessages.h"
#include "wire/WatchMessages.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wire
{

// Down: server to client; Up: client to server; Both: the same record either way.
enum class Direction : std::uint8_t { Down, Up, Both };

// One value per message (a row of the table).
enum class MessageId : std::uint8_t {
    HandStart,
    Nothing,
    Turn,
    HandResult,
    Departure,
    LoginResult,
    Chat,
    PlayerInfo,
    PlayerQuit,
    GameOverNotice,
    Ready,
    ReconnectResult,
    TableList,
    PlayOrPass,
    TableRequest,
    Login,
    KeepAlive,
    WatchLogin,
    ReconnectLogin,
    TableListRequest,
    SeatChoice,
    AccountRequest,
    AccountAnswer,
    AccountQuestion,
};
inline constexpr std::size_t MessageCount = std::size_t(MessageId::AccountQuestion) + 1;

// What the table client does with a message it receives: its dispatcher runs the handler, or
// ignores it on purpose. Up: the client never receives it.
enum class ClientUse : std::uint8_t { Up, Handled, Ignored };
// Whether a watcher reads it in the table's public view. Public: only when it is no whisper
// (IsWhisper).
enum class Watchers : std::uint8_t { No, Yes, Public };
// Whether a kept hand (the client's hand tape, a hand file, a replay) holds it. Public: the
// lines that are no whisper.
enum class Kept : std::uint8_t { No, Yes, Public };

// The record a message travels as and its codec, for code that knows the message at compile
// time: CodecOf<MessageId::Turn>::Record is Turn, ::Decode is DecodeTurn.
template <typename R, auto EncodeFn, auto DecodeFn> struct Codec {
    using Record = R;
    static constexpr auto Encode = EncodeFn;
    static constexpr auto Decode = DecodeFn;
    static bool Decodes(const Packet& p) { return DecodeFn(p).has_value(); }
};
struct NoCodec {
    static bool Decodes(const Packet&) { return false; }
};
template <MessageId> struct CodecOf;
// clang-format off
template <> struct CodecOf<MessageId::HandStart> : Codec<HandStart, &EncodeHandStart, &DecodeHandStart> {};
template <> struct CodecOf<MessageId::Nothing> : NoCodec {};
template <> struct CodecOf<MessageId::Turn> : Codec<Turn, &EncodeTurn, &DecodeTurn> {};
template <> struct CodecOf<MessageId::HandResult> : Codec<HandResult, &EncodeHandResult, &DecodeHandResult> {};
template <> struct CodecOf<MessageId::Departure> : Codec<Departure, &EncodeDeparture, &DecodeDeparture> {};
template <> struct CodecOf<MessageId::LoginResult> : Codec<LoginResult, &EncodeLoginResult, &DecodeLoginResult> {};
template <> struct CodecOf<MessageId::Chat> : Codec<Chat, &EncodeChat, &DecodeChat> {};
template <> struct CodecOf<MessageId::PlayerInfo> : Codec<PlayerInfo, &EncodePlayerInfo, &DecodePlayerInfo> {};
template <> struct CodecOf<MessageId::PlayerQuit> : Codec<PlayerQuit, &EncodePlayerQuit, &DecodePlayerQuit> {};
template <> struct CodecOf<MessageId::GameOverNotice> : Codec<GameOverNotice, &EncodeGameOverNotice, &DecodeGameOverNotice> {};
template <> struct CodecOf<MessageId::Ready> : Codec<Ready, &EncodeReady, &DecodeReady> {};
template <> struct CodecOf<MessageId::ReconnectResult> : Codec<ReconnectResult, &EncodeReconnectResult, &DecodeReconnectResult> {};
template <> struct CodecOf<MessageId::TableList> : Codec<TableListPart, &EncodeTableList, &DecodeTableList> {};
template <> struct CodecOf<MessageId::PlayOrPass> : Codec<PlayOrPass, &EncodePlayOrPass, &DecodePlayOrPass> {};
template <> struct CodecOf<MessageId::TableRequest> : Codec<TableRequest, &EncodeTableRequest, &DecodeTableRequest> {};
template <> struct CodecOf<MessageId::Login> : Codec<Login, &EncodeLogin, &DecodeLogin> {};
template <> struct CodecOf<MessageId::KeepAlive> : Codec<KeepAlive, &EncodeKeepAlive, &DecodeKeepAlive> {};
template <> struct CodecOf<MessageId::WatchLogin> : Codec<WatchLogin, &EncodeWatchLogin, &DecodeWatchLogin> {};
template <> struct CodecOf<MessageId::ReconnectLogin> : Codec<Login, &MakeReconnectLogin, &DecodeLogin> {};
template <> struct CodecOf<MessageId::TableListRequest> : NoCodec {
    static constexpr auto Encode = &EncodeTableListRequest;
};
template <> struct CodecOf<MessageId::SeatChoice> : Codec<WatchLogin, &EncodeSeatChoice, &DecodeSeatChoice> {};
template <> struct CodecOf<MessageId::AccountRequest> : Codec<AccountRequest, &EncodeAccountRequest, &DecodeAccountRequest> {};
template <> struct CodecOf<MessageId::AccountAnswer> : Codec<AccountAnswer, &EncodeAccountAnswer, &DecodeAccountAnswer> {};
template <> struct CodecOf<MessageId::AccountQuestion> : Codec<WatchLogin, &EncodeAccountQuestion, &DecodeAccountQuestion> {};
// clang-format on

struct MessageRow {
    MessageId id;
    Direction direction;
    std::uint8_t code;
    std::string_view name;
    ClientUse client;
    Watchers watchers;
    Kept kept;
    bool (*decodes)(const Packet&); // the row's decoder accepts the packet

    constexpr bool ReachesClient() const { return direction != Direction::Up; }
};

template <MessageId Id>
constexpr MessageRow Row(Direction direction, std::uint8_t code, std::string_view name,
                         ClientUse client, Watchers watchers = Watchers::No, Kept kept = Kept::No)
{
    return {Id, direction, code, name, client, watchers, kept, &CodecOf<Id>::Decodes};
}

// clang-format off
inline constexpr std::array<MessageRow, MessageCount> MessageTable{{
    Row<MessageId::HandStart>(Direction::Down, CmdHandStart, "HandStart", ClientUse::Handled, Watchers::No, Kept::Yes),
    Row<MessageId::Nothing>(Direction::Down, CmdNothing, "Nothing", ClientUse::Ignored),
    Row<MessageId::Turn>(Direction::Down, CmdTurn, "Turn", ClientUse::Handled, Watchers::Yes, Kept::Yes),
    Row<MessageId::HandResult>(Direction::Down, CmdHandResult, "HandResult", ClientUse::Handled, Watchers::Yes, Kept::Yes),
    Row<MessageId::Departure>(Direction::Down, CmdDeparture, "Departure", ClientUse::Handled, Watchers::Yes),
    Row<MessageId::LoginResult>(Direction::Down, CmdLoginResult, "LoginResult", ClientUse::Handled),
    Row<MessageId::Chat>(Direction::Both, CmdChat, "Chat", ClientUse::Handled, Watchers::Public, Kept::Public),
    Row<MessageId::PlayerInfo>(Direction::Down, CmdPlayerInfo, "PlayerInfo", ClientUse::Handled, Watchers::Yes, Kept::Yes),
    Row<MessageId::PlayerQuit>(Direction::Down, CmdPlayerQuit, "PlayerQuit", ClientUse::Handled, Watchers::Yes),
    Row<MessageId::GameOverNotice>(Direction::Down, CmdGameOver, "GameOverNotice", ClientUse::Handled, Watchers::Yes),
    Row<MessageId::Ready>(Direction::Down, CmdReady, "Ready", ClientUse::Handled, Watchers::Yes),
    Row<MessageId::ReconnectResult>(Direction::Down, CmdReconnectResult, "ReconnectResult", ClientUse::Handled),
    Row<MessageId::TableList>(Direction::Down, CmdTableList, "TableList", ClientUse::Ignored), // the hall's
    Row<MessageId::PlayOrPass>(Direction::Up, CmdPlayOrPass, "PlayOrPass", ClientUse::Up),
    Row<MessageId::TableRequest>(Direction::Up, CmdTableRequest, "TableRequest", ClientUse::Up),
    Row<MessageId::Login>(Direction::Up, CmdLogin, "Login", ClientUse::Up),
    Row<MessageId::KeepAlive>(Direction::Up, CmdKeepAlive, "KeepAlive", ClientUse::Up),
    Row<MessageId::WatchLogin>(Direction::Up, CmdWatchLogin, "WatchLogin", ClientUse::Up),
    Row<MessageId::ReconnectLogin>(Direction::Up, CmdReconnectLogin, "ReconnectLogin", ClientUse::Up),
    Row<MessageId::TableListRequest>(Direction::Up, CmdTableListRequest, "TableListRequest", ClientUse::Up),
    Row<MessageId::SeatChoice>(Direction::Up, CmdSeatChoice, "SeatChoice", ClientUse::Up),
    Row<MessageId::AccountRequest>(Direction::Up, CmdAccountRequest, "AccountRequest", ClientUse::Up),
    Row<MessageId::AccountAnswer>(Direction::Down, CmdAccountAnswer, "AccountAnswer", ClientUse::Ignored), // the hall's
    Row<MessageId::AccountQuestion>(Direction::Up, CmdAccountQuestion, "AccountQuestion", ClientUse::Up),
}};
// clang-format on

namespace detail
{
constexpr bool TableIsWellFormed()
{
    for (std::size_t i = 0; i < MessageTable.size(); ++i) {
        const MessageRow& r = MessageTable[i];
        if (std::size_t(r.id) != i) // rows in MessageId order, one each
            return false;
        if ((r.client == ClientUse::Up) != (r.direction == Direction::Up))
            return false;
        if (r.direction == Direction::Up && (r.watchers != Watchers::No || r.kept != Kept::No))
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            const MessageRow& o = MessageTable[j];
            const bool bothDown = r.ReachesClient() && o.ReachesClient();
            const bool bothUp = r.direction != Direction::Down && o.direction != Direction::Down;
            if (r.code == o.code && (bothDown || bothUp))
                return false; // (direction, code) names one row
        }
    }
    return true;
}
} // namespace detail
static_assert(detail::TableIsWellFormed(),
              "one row per message, in MessageId order, one per (direction, code)");

constexpr const MessageRow& RowOf(MessageId id)
{
    return MessageTable[std::size_t(id)];
}

// The row of a code arriving at the client (Down or Both), or nothing.
constexpr const MessageRow* FindDown(std::uint8_t code)
{
    for (const MessageRow& r : MessageTable)
        if (r.ReachesClient() && r.code == code)
            return &r;
    return nullptr;
}
// The row of a code arriving at the server (Up or Both), or nothing.
constexpr const MessageRow* FindUp(std::uint8_t code)
{
    for (const MessageRow& r : MessageTable)
        if (r.direction != Direction::Down && r.code == code)
            return &r;
    return nullptr;
}

// Whether a watcher may read this packet going down: its row's rule, a whisper never.
bool WatchersSee(const Packet& p);
// Whether a kept hand holds this packet going down: its row's rule, a whisper never.
bool HandKeeps(const Packet& p);

} // namespace wire
