#include "net/PacketLog.h"

#include "platform/AnsiText.h"

namespace
{
constexpr std::uint8_t LoginCommand = 18;
constexpr std::uint8_t ReconnectLoginCommand = 28;
constexpr std::size_t CredentialOffset = 32;
} // namespace

bool PacketLogRequested()
{
    return qEnvironmentVariable("TOLVANE_PACKET_LOG") == QLatin1String("1");
}

QByteArray PacketLogLine(const Packet& packet, PacketDirection direction)
{
    QByteArray line =
        platform::EncodeAnsi(direction == PacketDirection::Sent ? QStringLiteral("发送指令：")
                                                                : QStringLiteral("接收指令："));
    // A login carries the credential; it never goes into a file.
    const bool login =
        direction == PacketDirection::Sent &&
        (packet.CommandCode() == LoginCommand || packet.CommandCode() == ReconnectLoginCommand);
    for (std::size_t i = 0; i < PacketSize; ++i) {
        const std::uint8_t b = (login && i >= CredentialOffset && i < TokenOffset) ? 0 : packet[i];
        line += QByteArray::number(b);
        line += ' ';
    }
    return line;
}
