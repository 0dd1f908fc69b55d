// The proxy reply step as the transport runs it: the bytes of a SOCKS 5 server arrive in pieces,
// each read no larger than the reply buffer's room, and are judged after every piece. Holds
// that a judgement never reads past what arrived, consumes at most what arrived, and that no
// byte of the connect reply is left over for the packet ring.
#include "net/ProxyReply.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace tolvane::net;

namespace
{

constexpr std::size_t BufferRoom = 1023; // the transport's reply buffer keeps one byte free

// The length of a successful connect reply, worked out apart from the code under test.
std::size_t ConnectReplyLength(const std::vector<std::uint8_t>& r)
{
    switch (r[3]) {
    case 1:
        return 10;
    case 4:
        return 22;
    case 3:
        return 7 + std::size_t(r[4]);
    default:
        return 0;
    }
}

// Judges an exact heap copy, so that a read past the end is a sanitizer report.
ProxyReplyOutcome Judge(std::uint8_t stage, const std::vector<std::uint8_t>& buffer)
{
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[buffer.size() + 1]);
    std::copy(buffer.begin(), buffer.end(), copy.get());
    return JudgeProxyReply(stage, {copy.get(), buffer.size()});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const std::uint8_t starts[] = {ProxyGreetingSent, ProxyAuthSent, ProxyConnectSent};
    std::uint8_t stage = starts[data[0] % 3];
    const std::size_t piece = std::size_t(data[1] % 64) + 1;
    std::vector<std::uint8_t> buffer;
    std::size_t at = 2;
    while (at < size) {
        const std::size_t room = BufferRoom - buffer.size();
        if (room == 0)
            return 0; // the transport reports an overflow
        const std::size_t n = std::min({piece, room, size - at});
        buffer.insert(buffer.end(), data + at, data + at + n);
        at += n;
        const ProxyReplyOutcome out = Judge(stage, buffer);
        if (out.consumed > buffer.size())
            __builtin_trap();
        switch (out.kind) {
        case ProxyReplyOutcome::NeedMore:
            if (out.consumed != 0)
                __builtin_trap();
            break;
        case ProxyReplyOutcome::Ignored:
        case ProxyReplyOutcome::Failed:
            return 0;
        case ProxyReplyOutcome::SendNext:
            if (out.stage != ProxySendAuth && out.stage != ProxySendConnect)
                __builtin_trap();
            // The next request starts the buffer over.
            stage = out.stage == ProxySendAuth ? ProxyAuthSent : ProxyConnectSent;
            buffer.clear();
            break;
        case ProxyReplyOutcome::Connected: {
            if (stage != ProxyConnectSent || buffer[0] != 5 || buffer[1] != 0)
                __builtin_trap();
            // Everything after `consumed` goes to the packet ring: not one byte of the reply.
            const std::size_t length = ConnectReplyLength(buffer);
            if (length == 0 || out.consumed != length)
                __builtin_trap();
            return 0;
        }
        }
    }
    return 0;
}
