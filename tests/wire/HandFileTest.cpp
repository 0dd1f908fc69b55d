/*
 * Tests the hand-file format through its encoder and decoder and through the save and load calls
 * that go to disk. A sample hand with distinct values in every field, and a default hand, must
 * both round-trip equal. The writer refuses hands outside its limits with an error text, and the
 * reader names each kind of damage. Saving goes through a .part name beside the target, and
 * whatever already lies there is replaced rather than written through.
 */
#include "wire/HandFile.h"

#include "wire/ServerMessages.h"

#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

wire::HandFile SampleHand()
{
    wire::HandFile h;
    h.handId = 0x0102030405060708ull;
    h.startedMs = 1'797'000'000'000;
    h.viewSeat = 2;
    h.server = "tolvane.example:7000";
    const char* names[] = {"云中漫步", "老王", "Lily_88", ""};
    for (int i = 0; i < 4; ++i) {
        // Seat i holds 13 + i cards, so the seats carry 13 to 16. Card k of seat i is k + 1 in the
        // top byte plus i, e.g. seat 2's first card is 0x01000002. The last seat's name is empty.
        h.seats[std::size_t(i)].name = names[i];
        for (int k = 0; k < 13 + i; ++k)
            h.seats[std::size_t(i)].dealt.push_back(std::uint32_t(0x01000000 * (k + 1) + i));
    }
    wire::Turn t;
    t.actorFlag = 1;
    t.count = 2;
    t.cards[0] = 0x11;
    // Offsets 0, 10, 10, 5000 show that equal times are accepted. trickPoints takes the offset's
    // low byte, 5000 giving 136, so the packet bytes follow the time.
    for (std::uint32_t ms : {0u, 10u, 10u, 5000u}) {
        t.trickPoints = std::uint8_t(ms);
        h.packets.push_back({ms, wire::EncodeTurn(t)});
    }
    return h;
}

void Reseal(std::vector<std::uint8_t>& bytes)
{
    // The file's last four bytes are the CRC-32 of everything before them, written least
    // significant byte first.
    const std::size_t body = bytes.size() - 4;
    const std::uint32_t crc = wire::Crc32(std::span(bytes).first(body));
    for (int i = 0; i < 4; ++i)
        bytes[body + std::size_t(i)] = std::uint8_t(crc >> (8 * i));
}

} // namespace

TEST(HandFile, RoundTripsEveryFieldAndEmptyHands)
{
    for (const wire::HandFile& h : {SampleHand(), wire::HandFile{}}) {
        std::string error;
        const std::vector<std::uint8_t> bytes = wire::EncodeHandFile(h, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        const wire::HandFileRead read = wire::DecodeHandFile(bytes);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.hand, h);
    }
    // The layout's fixed head, as documented.
    const std::vector<std::uint8_t> bytes = wire::EncodeHandFile(SampleHand());
    // Magic at 0..7, version at 8, the hand id from 12 least significant byte first, the bottom
    // seat at 28 and the server name's length at 29.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "TOLVHAND");
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[12], 0x08);
    EXPECT_EQ(bytes[28], 2);
    EXPECT_EQ(bytes[29], SampleHand().server.size());
}

TEST(HandFile, WriterRefusesAHandOutsideTheLimits)
{
    const auto refuse = [](auto change) {
        wire::HandFile h = SampleHand();
        change(h);
        std::string error;
        EXPECT_TRUE(wire::EncodeHandFile(h, &error).empty());
        EXPECT_FALSE(error.empty());
    };
    // In order: a bottom seat past 3, a 65-byte name, an overlong UTF-8 encoding of zero, 34 dealt
    // cards, 4097 packets, and a last packet whose 1 ms comes before the 10 ms ahead of it.
    refuse([](wire::HandFile& h) { h.viewSeat = 4; });
    refuse([](wire::HandFile& h) { h.seats[1].name = std::string(65, 'a'); });
    refuse([](wire::HandFile& h) { h.seats[3].name = "\xC0\x80"; });
    refuse([](wire::HandFile& h) { h.seats[0].dealt.resize(34); });
    refuse([](wire::HandFile& h) { h.packets.resize(4097); });
    refuse([](wire::HandFile& h) { h.packets[3].offsetMs = 1; });
}

TEST(HandFile, ReaderRefusesDamagedFilesWithAMessage)
{
    const std::vector<std::uint8_t> good = wire::EncodeHandFile(SampleHand());
    // The packet count starts here. The file ends with 4 checksum bytes after four packet records
    // of 276 bytes, each a 4-byte offset and a 272-byte packet, and the 4-byte count sits right
    // before them.
    const std::size_t packetsAt = good.size() - 4 - 4 * 276 - 4;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* message;
    };
    // Cases that change a byte without Reseal fail the checksum and report damage. Those that
    // reseal get past it to the specific check their message names.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "not a Tolvane hand file"},
        {"a PNG", [](auto& b) { b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}; },
         "not a Tolvane hand file"},
        {"magic only", [](auto& b) { b.resize(8); }, "truncated"},
        {"version 2",
         [](auto& b) {
             b[8] = 2;
             Reseal(b);
         },
         "version 2; this program reads version 1"},
        {"unknown flags",
         [](auto& b) {
             b[10] = 1;
             Reseal(b);
         },
         "unknown flags"},
        {"cut in the header", [](auto& b) { b.resize(40); }, "truncated"},
        {"cut in a packet", [packetsAt](auto& b) { b.resize(packetsAt + 300); }, "truncated"},
        {"last byte missing", [](auto& b) { b.pop_back(); }, "truncated"},
        {"a flipped bit", [](auto& b) { b[b.size() / 2] ^= 0x10; }, "damaged"},
        {"bytes after the end", [](auto& b) { b.push_back(0), b.push_back(0); }, "damaged"},
        {"bytes after the end, resealed",
         [](auto& b) {
             // Three bytes slipped in before the checksum and resealed keep the checksum valid, so
             // only the hand's own length reveals the extra bytes.
             b.insert(b.end() - 4, {1, 2, 3});
             Reseal(b);
         },
         "bytes after its end"},
        {"bottom seat 9",
         [](auto& b) {
             b[28] = 9;
             Reseal(b);
         },
         "bottom seat 9"},
        {"a name not UTF-8",
         [](auto& b) {
             // The 20-byte sample server name runs from 30 to 49, so 51 lies beyond it, and 0xFF
             // never occurs in UTF-8.
             b[30 + 20 + 1] = 0xFF; // inside the first seat's name
             Reseal(b);
         },
         "not UTF-8"},
        {"too many packets claimed",
         [packetsAt](auto& b) {
             // Setting the count's two low bytes gives 65535 packets in little-endian order.
             b[packetsAt] = 0xFF;
             b[packetsAt + 1] = 0xFF;
             Reseal(b);
         },
         "more than 4096"},
        {"time going backwards",
         [packetsAt](auto& b) {
             b[packetsAt + 4 + 3 * 276] = 1; // the last packet's 5000 ms becomes 1 ms
             // 5000 is 0x1388, so only the offset's two low bytes are non-zero; writing 1 and 0
             // there leaves an offset of 1.
             b[packetsAt + 4 + 3 * 276 + 1] = 0;
             Reseal(b);
         },
         "earlier than the one before"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        const wire::HandFileRead read = wire::DecodeHandFile(bytes);
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_NE(read.error.find(c.message), std::string::npos) << c.what << ": " << read.error;
    }
}

TEST(HandFile, SavesAndLoadsAFileAndNamesAMissingOne)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("hand.tvh").toStdString();
    std::string error;
    ASSERT_TRUE(wire::SaveHandFile(path, SampleHand(), error)) << error;
    const wire::HandFileRead read = wire::LoadHandFile(path);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.hand, SampleHand());

    const wire::HandFileRead missing = wire::LoadHandFile(dir.filePath("none").toStdString());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("cannot open"), std::string::npos);
    EXPECT_FALSE(
        wire::SaveHandFile(dir.filePath("no/such/dir/h").toStdString(), SampleHand(), error));
}

// What lies at the temporary name is replaced, never written through.
TEST(HandFile, SavingNeverWritesThroughWhatLiesAtTheTemporaryName)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("hand.tvh").toStdString();
    const std::string victim = dir.filePath("victim").toStdString();
    const struct {
        const char* what;
        std::function<void()> lay;
    } cases[] = {
        {"a link to another file",
         [&] { ASSERT_EQ(::symlink(victim.c_str(), (path + ".part").c_str()), 0); }},
        {"a stale partial file",
         [&] { std::ofstream(path + ".part") << "stale and longer than nothing"; }},
    };
    for (const auto& c : cases) {
        std::ofstream(victim, std::ios::trunc) << "keep";
        ::chmod(victim.c_str(), 0640);
        c.lay();
        std::string error;
        ASSERT_TRUE(wire::SaveHandFile(path, SampleHand(), error)) << c.what << ": " << error;
        const wire::HandFileRead read = wire::LoadHandFile(path);
        EXPECT_TRUE(read.ok) << c.what << ": " << read.error;
        std::ifstream in(victim);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "keep") << c.what;
        struct stat st {
        };
        // lstat does not follow links, so a regular file here means the planted link was replaced
        // rather than followed. The second lstat failing shows the .part name is gone.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        EXPECT_NE(::lstat((path + ".part").c_str(), &st), 0) << c.what;
    }
}
