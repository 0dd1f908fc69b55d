/*
 * Tests the SOCKS 5 reply judge and request builders without a socket. JudgeProxyReply takes the
 * stage the client has reached and the bytes received so far. It reports whether to wait, send the
 * next request, fail with a message, accept the connection or ignore the bytes, together with how
 * many bytes it used. The builders must produce exact bytes and must refuse a user, password or
 * host name whose length does not fit its one-byte length field.
 */
#include "net/ProxyReply.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tolvane::net;

namespace
{

using Bytes = std::vector<std::uint8_t>;
using K = ProxyReplyOutcome::Kind;

// A connect success: version 5, reply 0, reserved 0, address type 1 (IPv4), four address bytes,
// then port 0x1F90, 10 bytes in all.
const Bytes ConnectReplyIpv4{5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90};
// The same success with address type 3: a length byte of 3, three name bytes and a two-byte port,
// also 10 bytes.
const Bytes ConnectReplyName{5, 0, 0, 3, 3, 'p', 'x', 'y', 0, 80};

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(ProxyReply, EachReplyIsJudgedWhenCompleteAndConsumedWhole)
{
    // Address type 4 with 16 address bytes and a port: 4 + 16 + 2 = 22 bytes.
    Bytes ipv6{5, 0, 0, 4};
    ipv6.resize(4 + 16 + 2, 7);
    // Bytes that follow the reply in the merged case; only the reply's 10 bytes may be consumed.
    const Bytes firstPacketBytes(272, 0xAB);
    struct Case {
        const char* what;
        std::uint8_t stage;
        Bytes reply;
        K kind;
        std::uint8_t stage_after;
        const char* failure;
        std::size_t consumed;
    };
    // Failures and waits consume nothing, and a success consumes exactly its reply. A nonzero
    // reply code fails after two bytes without waiting for the address. An unknown address type
    // fails rather than waiting.
    const Case cases[] = {
        {"method 0", ProxyGreetingSent, {5, 0}, K::SendNext, ProxySendConnect, nullptr, 2},
        {"method 2", ProxyGreetingSent, {5, 2}, K::SendNext, ProxySendAuth, nullptr, 2},
        {"no method", ProxyGreetingSent, {5, 255}, K::Failed, 0, ProxyRequestFailed, 0},
        {"bad version", ProxyGreetingSent, {4, 0}, K::Failed, 0, ProxyRequestFailed, 0},
        {"half a choice", ProxyGreetingSent, {5}, K::NeedMore, 0, nullptr, 0},
        {"auth ok", ProxyAuthSent, {1, 0}, K::SendNext, ProxySendConnect, nullptr, 2},
        {"auth refused", ProxyAuthSent, {1, 1}, K::Failed, 0, ProxyAuthFailed, 0},
        {"auth bad version", ProxyAuthSent, {5, 0}, K::Failed, 0, ProxyAuthFailed, 0},
        {"connected ipv4", ProxyConnectSent, ConnectReplyIpv4, K::Connected, 0, nullptr, 10},
        {"connected name", ProxyConnectSent, ConnectReplyName, K::Connected, 0, nullptr, 10},
        {"connected ipv6", ProxyConnectSent, ipv6, K::Connected, 0, nullptr, 22},
        {"merged with the first packet", ProxyConnectSent, Cat(ConnectReplyIpv4, firstPacketBytes),
         K::Connected, 0, nullptr, 10},
        {"connect refused", ProxyConnectSent, {5, 5, 0, 1}, K::Failed, 0, ProxyConnectFailed, 0},
        {"connect refused, 2 bytes", ProxyConnectSent, {5, 1}, K::Failed, 0, ProxyConnectFailed, 0},
        {"unknown address type",
         ProxyConnectSent,
         {5, 0, 0, 9, 1},
         K::Failed,
         0,
         ProxyConnectFailed,
         0},
        {"nothing outstanding", ProxyNotStarted, {5, 0}, K::Ignored, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProxyReplyOutcome out = JudgeProxyReply(c.stage, c.reply);
        EXPECT_EQ(out.kind, c.kind);
        // stage_after is compared only for SendNext rows and failure only where a row names one,
        // so the zeros in other rows are not checked.
        if (c.kind == K::SendNext)
            EXPECT_EQ(out.stage, c.stage_after);
        if (c.failure)
            EXPECT_STREQ(out.failure, c.failure);
        EXPECT_EQ(out.consumed, c.consumed);
    }
}

TEST(ProxyReply, AReplySplitByteByByteWaitsForItsLastByte)
{
    struct Case {
        std::uint8_t stage;
        Bytes reply;
    };
    for (const Case& c :
         {Case{ProxyGreetingSent, {5, 2}}, Case{ProxyAuthSent, {1, 0}},
          Case{ProxyConnectSent, ConnectReplyIpv4}, Case{ProxyConnectSent, ConnectReplyName}}) {
        // Every proper prefix, from no bytes up to all but the last, must give NeedMore; only the
        // complete reply is judged.
        for (std::size_t n = 0; n < c.reply.size(); ++n) {
            const Bytes part(c.reply.begin(), c.reply.begin() + std::ptrdiff_t(n));
            EXPECT_EQ(JudgeProxyReply(c.stage, part).kind, K::NeedMore)
                << "stage " << int(c.stage) << " judged after " << n << " bytes";
        }
        EXPECT_NE(JudgeProxyReply(c.stage, c.reply).kind, K::NeedMore);
    }
}

TEST(ProxyReply, RequestsCarryTheirFieldsOrRefuseWhatDoesNotFit)
{
    // Version 5, two methods offered: 0 (none) and 2 (user and password).
    EXPECT_EQ(ProxyGreeting(), (Bytes{5, 2, 0, 2}));
    const Bytes user{'a', 'b'};
    const Bytes password{'x', 'y', 'z'};
    // Version 1, then each field as a length byte followed by its bytes; empty fields give zero
    // lengths.
    EXPECT_EQ(ProxyAuthRequest(user, password), (Bytes{1, 2, 'a', 'b', 3, 'x', 'y', 'z'}));
    EXPECT_EQ(ProxyAuthRequest({}, {}), (Bytes{1, 0, 0}));
    const Bytes longest(255, 'u');
    // 255 is the most that one length byte holds: 1 + (1 + 255) + (1 + 3) = 261 bytes; 256 in
    // either field is refused.
    EXPECT_EQ(ProxyAuthRequest(longest, password)->size(), 255u + 3 + 3);
    EXPECT_FALSE(ProxyAuthRequest(Bytes(256, 'u'), password));
    EXPECT_FALSE(ProxyAuthRequest(user, Bytes(256, 'p')));

    const auto address = ParseProxyTarget("10.1.200.7", 6000);
    ASSERT_TRUE(address);
    // Version 5, command 1 (connect), reserved 0, type 1, the four octets, then port 6000 with the
    // high byte first: 23 × 256 + 112.
    EXPECT_EQ(ProxyConnectRequest(*address), (Bytes{5, 1, 0, 1, 10, 1, 200, 7, 23, 112}));
    const auto name = ParseProxyTarget("game-1.example", 443);
    ASSERT_TRUE(name);
    // Type 3 with length 14 for the 14-character name, then port 443 = 1 × 256 + 187.
    EXPECT_EQ(ProxyConnectRequest(*name),
              Cat(Bytes{5, 1, 0, 3, 14},
                  Cat(Bytes(name->name.begin(), name->name.end()), Bytes{1, 187})));
    // Refused targets include malformed or overlong dotted numbers, an octet over 255, spaces,
    // non-ASCII text and other characters.
    for (const char* bad : {"", "1.2.3", "1.2.3.256", "1.2.3.4.5", "1..2.3", "01234.1.1.1",
                            "bad host", "主机", "-x", "a:b"})
        EXPECT_FALSE(ParseProxyTarget(bad, 1)) << bad;
    // A 256-character name cannot be given a one-byte length.
    EXPECT_FALSE(ParseProxyTarget(std::string(256, 'h'), 1));
}
