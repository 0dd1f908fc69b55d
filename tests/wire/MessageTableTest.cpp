// The message table: one row per (direction, code), each row's codec reads its own packets, and
// the watcher and kept-hand rules read whispers apart.
#include "wire/Messages.h"

#include <gtest/gtest.h>

using namespace wire;

// Each code can name one message toward the client and one toward the server. The departure code
// reads as a table request when sent up, chat exists both ways, and codes 0 and 255 name nothing.
TEST(MessageTable, ACodeNamesOneMessageEachWay)
{
    const struct {
        std::uint8_t code;
        const MessageRow* down;
        const MessageRow* up;
    } cases[] = {
        {CmdDeparture, &RowOf(MessageId::Departure), &RowOf(MessageId::TableRequest)},
        {CmdLogin, &RowOf(MessageId::LoginResult), &RowOf(MessageId::Login)},
        {CmdChat, &RowOf(MessageId::Chat), &RowOf(MessageId::Chat)},
        {CmdTurn, &RowOf(MessageId::Turn), nullptr},
        {CmdPlayOrPass, nullptr, &RowOf(MessageId::PlayOrPass)},
        {CmdNothing, &RowOf(MessageId::Nothing), nullptr},
        {CmdTableList, &RowOf(MessageId::TableList), nullptr},
        {0, nullptr, nullptr},
        {255, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindDown(c.code), c.down) << int(c.code);
        EXPECT_EQ(FindUp(c.code), c.up) << int(c.code);
    }
    // Every row is the one returned by both its id and its own direction's lookup, so no two rows
    // share an id, or a direction and code.
    for (const MessageRow& row : MessageTable) {
        EXPECT_EQ(&RowOf(row.id), &row) << row.name;
        const MessageRow* found = row.ReachesClient() ? FindDown(row.code) : FindUp(row.code);
        EXPECT_EQ(found, &row) << row.name;
    }
}

TEST(MessageTable, EachRowsCodecReadsItsOwnCodeOnly)
{
    for (const MessageRow& row : MessageTable) {
        if (row.id == MessageId::Nothing || row.id == MessageId::TableListRequest)
            continue; // no record to read
        Packet own;
        own.SetCommandCode(row.code);
        EXPECT_TRUE(row.decodes(own)) << row.name;
        Packet other;
        // code + 100 wraps within eight bits, 200 becoming 44, so it never equals the row's own
        // code.
        other.SetCommandCode(std::uint8_t(row.code + 100));
        EXPECT_FALSE(row.decodes(other)) << row.name;
    }
}

TEST(MessageTable, WatchersAndKeptHandsNeverGetAWhisper)
{
    const auto packet = [](std::uint8_t code, std::uint8_t target) {
        Packet p;
        p.SetCommandCode(code);
        p.SetU8(ChatTargetOffset, target);
        return p;
    };
    // Chat to target 0 is public and reaches both watchers and kept hands; chat to target 4 is a
    // whisper and reaches neither. A turn is both seen and kept whatever its target byte. A hand
    // start is kept but unseen, a ready is seen but not kept, and unknown code 77 is neither.
    const struct {
        Packet p;
        bool watchers;
        bool kept;
    } cases[] = {
        {packet(CmdChat, 0), true, true},      {packet(CmdChat, 4), false, false},
        {packet(CmdTurn, 4), true, true},      {packet(CmdHandStart, 0), false, true},
        {packet(CmdReady, 0), true, false},    {packet(CmdLoginResult, 0), false, false},
        {packet(CmdNothing, 0), false, false}, {packet(77, 0), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WatchersSee(c.p), c.watchers) << int(c.p.CommandCode());
        EXPECT_EQ(HandKeeps(c.p), c.kept) << int(c.p.CommandCode());
        EXPECT_EQ(IsWhisper(c.p), c.p.CommandCode() == CmdChat && c.p.U8(ChatTargetOffset) != 0);
    }
}
