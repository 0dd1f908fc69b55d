// The SOCKS 5 handshake as plain functions: the requests the client sends (RFC 1928 greeting and
// connect, RFC 1929 user name and password) and the judgement of the proxy's reply to each.
#pragma once

#include "net/Namespace.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::net
{

// ProxyStage: 0 not started, 1 greeting to send, 2 greeting sent, 3 authentication to send,
// 4 authentication sent, 5 connect request to send, 6 connect request sent.
enum : std::uint8_t {
    ProxyNotStarted = 0,
    ProxySendGreeting = 1,
    ProxyGreetingSent = 2,
    ProxySendAuth = 3,
    ProxyAuthSent = 4,
    ProxySendConnect = 5,
    ProxyConnectSent = 6,
};

inline constexpr const char* ProxyRequestFailed = "请求代理失败！";
inline constexpr const char* ProxyAuthFailed = "代理服务器用户验证失败！";
inline constexpr const char* ProxyConnectFailed = "通过代理连接主站失败！";

struct ProxyReplyOutcome {
    enum Kind {
        NeedMore,  // the reply is not complete yet; nothing consumed
        Failed,    // failure holds the message (UTF-8)
        SendNext,  // send the request of `stage` (3 or 5)
        Connected, // the tunnel is up; bytes after `consumed` belong to the game stream
        Ignored,   // no request is outstanding
    };
    Kind kind = NeedMore;
    std::uint8_t stage = ProxyNotStarted; // the stage after this step
    const char* failure = nullptr;
    std::size_t consumed = 0; // reply bytes this step used
};

// Judges the reply collected since the request of `stage` was sent. A reply is judged once the
// bytes it needs have arrived; the connect reply is consumed whole (4 bytes, the bound address of
// its type, 2 bytes of port), so nothing of it can reach the packet stream.
ProxyReplyOutcome JudgeProxyReply(std::uint8_t stage, std::span<const std::uint8_t> reply);

// Where the proxy is to connect: four bytes of a dotted IPv4 address, or a host name.
struct ProxyTarget {
    bool isName = false;
    std::uint8_t ipv4[4] = {};
    std::string name; // ASCII letters, digits, '-' and '.', at most 255 bytes
    std::uint16_t port = 0;
};

// "a.b.c.d" with four decimal parts 0..255 gives the address form; a host name of letters,
// digits, '-' and '.' (1..255 bytes) the name form; anything else nothing.
std::optional<ProxyTarget> ParseProxyTarget(std::string_view host, std::uint16_t port);

std::vector<std::uint8_t> ProxyGreeting(); // 5, 2, 0, 2
// 1, ULEN, user, PLEN, password. Nothing when either is longer than 255 bytes.
std::optional<std::vector<std::uint8_t>> ProxyAuthRequest(std::span<const std::uint8_t> user,
                                                          std::span<const std::uint8_t> password);
// 5, 1, 0, 1, a, b, c, d, port high, port low; or 5, 1, 0, 3, length, name, port high, port low.
std::vector<std::uint8_t> ProxyConnectRequest(const ProxyTarget& target);

} // namespace tolvane::net
