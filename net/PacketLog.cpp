#include "net/PacketLog.h"

#include "net/Namespace.h"
#include "wire/ClientMessages.h"
#include "wire/Commands.h"
#include "wire/Text.h"

namespace tolvane::net
{

bool PacketLogRequested()
{
    return qEnvironmentVariable("TOLVANE_PACKET_LOG") == QLatin1String("1");
}

QByteArray PacketLogLine(const wire::Packet& packet, PacketDirection direction)
{
    QByteArray line =
        wire::EncodeAnsi(direction == PacketDirection::Sent ? QStringLiteral("发送指令：")
                                                            : QStringLiteral("接收指令："));
    // A login carries the credential, which may run on past the token's place: from its first
    // byte to the packet's end nothing of a login goes into a file.
    const bool login =
        direction == PacketDirection::Sent &&
        (packet.CommandCode() == wire::CmdLogin || packet.CommandCode() == wire::CmdReconnectLogin);
    for (std::size_t i = 0; i < wire::PacketSize; ++i) {
        const std::uint8_t b = (login && i >= wire::CredentialOffset) ? 0 : packet[i];
        line += QByteArray::number(b);
        line += ' ';
    }
    return line;
}

} // namespace tolvane::net
