/*
 * Builds the SOCKS 5 requests (greeting, user name and password, connect) as byte vectors and
 * judges each proxy reply by the stage the caller is in. The caller keeps the stage and the reply
 * bytes. JudgeProxyReply only reads them and returns what to do next: wait for more, fail with a
 * message, send the next request, or treat the tunnel as up after consuming the connect reply
 * exactly. ParseProxyTarget turns the game host text into the target that ProxyConnectRequest
 * encodes, either four IPv4 bytes or a name.
 */
#include "net/ProxyReply.h"

#include "net/Namespace.h"

namespace tolvane::net
{

namespace
{

constexpr std::uint8_t SocksVersion = 5;
constexpr std::uint8_t AuthVersion = 1;
constexpr std::uint8_t MethodNone = 0;
constexpr std::uint8_t MethodPassword = 2;
constexpr std::uint8_t AddressIpv4 = 1;
constexpr std::uint8_t AddressName = 3;
constexpr std::uint8_t AddressIpv6 = 4;

// A failure keeps the stage it happened in and consumes nothing; the caller shows the text.
ProxyReplyOutcome Fail(std::uint8_t stage, const char* text)
{
    return {ProxyReplyOutcome::Failed, stage, text, 0};
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

} // namespace

ProxyReplyOutcome JudgeProxyReply(std::uint8_t stage, std::span<const std::uint8_t> reply)
{
    // True while fewer than n reply bytes have arrived, so each check below waits rather than
    // reading past the end.
    const auto waitFor = [&](std::size_t n) { return reply.size() < n; };
    switch (stage) {
    case ProxyGreetingSent:
        // 2 bytes: version 5, the chosen method.
        if (waitFor(2))
            return {ProxyReplyOutcome::NeedMore, stage};
        // Only the two methods the greeting offered are accepted; any other method byte fails.
        if (reply[0] != SocksVersion || (reply[1] != MethodNone && reply[1] != MethodPassword))
            return Fail(stage, ProxyRequestFailed);
        // Password chosen leads to the authentication request, none skips straight to connect;
        // both consume the 2 reply bytes.
        return {ProxyReplyOutcome::SendNext,
                reply[1] == MethodPassword ? ProxySendAuth : ProxySendConnect, nullptr, 2};
    case ProxyAuthSent:
        // 2 bytes: version 1, status (0 = success).
        if (waitFor(2))
            return {ProxyReplyOutcome::NeedMore, stage};
        if (reply[0] != AuthVersion || reply[1] != 0)
            return Fail(stage, ProxyAuthFailed);
        return {ProxyReplyOutcome::SendNext, ProxySendConnect, nullptr, 2};
    case ProxyConnectSent: {
        // Version 5, reply code, reserved, address type, bound address, bound port (2 bytes).
        if (waitFor(2))
            return {ProxyReplyOutcome::NeedMore, stage};
        // The reply code is judged as soon as 2 bytes are in, so a refusal is reported without
        // waiting for the bound address.
        if (reply[0] != SocksVersion || reply[1] != 0)
            return Fail(stage, ProxyConnectFailed);
        if (waitFor(4))
            return {ProxyReplyOutcome::NeedMore, stage};
        std::size_t length = 0;
        // Byte 3 is the address type, which fixes how long the rest of the reply is.
        switch (reply[3]) {
        case AddressIpv4:
            // 4 header bytes, 4 address bytes, 2 port bytes: 10 in all.
            length = 4 + 4 + 2;
            break;
        case AddressIpv6:
            length = 4 + 16 + 2;
            break;
        case AddressName:
            if (waitFor(5))
                return {ProxyReplyOutcome::NeedMore, stage};
            // A name carries its own length byte; a name of 11 bytes gives 4 + 1 + 11 + 2 = 18.
            length = 4 + 1 + std::size_t(reply[4]) + 2;
            break;
        default:
            return Fail(stage, ProxyConnectFailed);
        }
        // Connected only with the whole reply in hand, and consumed is its exact length, so bytes
        // beyond it belong to the game stream.
        if (waitFor(length))
            return {ProxyReplyOutcome::NeedMore, stage};
        return {ProxyReplyOutcome::Connected, stage, nullptr, length};
    }
    default:
        // Not started, and the "to send" stages, have no reply to judge.
        return {ProxyReplyOutcome::Ignored, stage};
    }
}

std::optional<ProxyTarget> ParseProxyTarget(std::string_view host, std::uint16_t port)
{
    ProxyTarget t;
    t.port = port;
    // Dotted IPv4: exactly four decimal parts of 1..3 digits, each 0..255.
    int part = 0;
    int value = 0;
    int digits = 0;
    // Starting false for an empty host keeps "" from parsing as an address.
    bool dotted = !host.empty();
    for (char c : host) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            // At most three digits per part and a value up to 255: "256" fails on its third digit
            // and "0255" on its fourth, while "010" reads as 10.
            dotted = dotted && ++digits <= 3 && value <= 255;
        } else if (c == '.') {
            // A dot needs digits before it and may be at most the third, so "1..2" and "1.2.3.4.5"
            // fail.
            dotted = dotted && digits > 0 && part < 3;
            if (dotted)
                t.ipv4[part++] = std::uint8_t(value);
            value = 0;
            digits = 0;
        } else {
            dotted = false;
        }
        if (!dotted)
            break;
    }
    if (dotted && part == 3 && digits > 0) {
        t.ipv4[3] = std::uint8_t(value);
        return t;
    }
    // A name is 1..255 bytes and must not start with '.' or '-'.
    if (host.empty() || host.size() > 255 || host.front() == '.' || host.front() == '-')
        return std::nullopt;
    for (char c : host) {
        if (!IsNameChar(c))
            return std::nullopt;
    }
    // All digits and dots but not an address (say "1.2.3" or "1.2.3.400"): no name either.
    bool numeric = true;
    for (char c : host)
        numeric = numeric && (c == '.' || (c >= '0' && c <= '9'));
    if (numeric)
        return std::nullopt;
    t.isName = true;
    t.name = std::string(host);
    return t;
}

std::vector<std::uint8_t> ProxyGreeting()
{
    // Version, method count 2, then the two methods offered.
    return {SocksVersion, 2, MethodNone, MethodPassword};
}

std::optional<std::vector<std::uint8_t>> ProxyAuthRequest(std::span<const std::uint8_t> user,
                                                          std::span<const std::uint8_t> password)
{
    // Each length travels in one byte, so longer fields cannot be encoded.
    if (user.size() > 255 || password.size() > 255)
        return std::nullopt;
    std::vector<std::uint8_t> out{AuthVersion, std::uint8_t(user.size())};
    out.insert(out.end(), user.begin(), user.end());
    out.push_back(std::uint8_t(password.size()));
    out.insert(out.end(), password.begin(), password.end());
    return out;
}

std::vector<std::uint8_t> ProxyConnectRequest(const ProxyTarget& target)
{
    // Version, command 1 (connect), reserved 0.
    std::vector<std::uint8_t> out{SocksVersion, 1, 0};
    if (target.isName) {
        out.push_back(AddressName);
        // The length byte holds the whole name because ParseProxyTarget keeps names to 255 bytes.
        out.push_back(std::uint8_t(target.name.size()));
        out.insert(out.end(), target.name.begin(), target.name.end());
    } else {
        out.push_back(AddressIpv4);
        out.insert(out.end(), target.ipv4, target.ipv4 + 4);
    }
    // Port in network byte order: 8080 gives 0x1F, 0x90.
    out.push_back(std::uint8_t(target.port >> 8));
    out.push_back(std::uint8_t(target.port & 0xFF));
    return out;
}

} // namespace tolvane::net
