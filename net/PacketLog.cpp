#include "net/PacketLog.h"

#include "platform/ProgramDir.h"
#include "wire/ClientMessages.h"
#include "wire/Commands.h"
#include "wire/Text.h"

bool PacketLogRequested()
{
    return qEnvironmentVariable("TOLVANE_PACKET_LOG") == QLatin1String("1");
}

bool OpenPacketLog(PacketTransport& t)
{
    auto file = std::make_unique<QFile>(platform::ProgramPath(QStringLiteral("\\log.txt")));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    t.PacketLog = std::move(file);
    return true;
}

QByteArray PacketLogLine(const wire::Packet& packet, PacketDirection direction)
{
    QByteArray line =
        wire::EncodeAnsi(direction == PacketDirection::Sent ? QStringLiteral("发送指令：")
                                                            : QStringLiteral("接收指令："));
    // A login carries the credential; it never goes into a file.
    const bool login =
        direction == PacketDirection::Sent &&
        (packet.CommandCode() == wire::CmdLogin || packet.CommandCode() == wire::CmdReconnectLogin);
    for (std::size_t i = 0; i < wire::PacketSize; ++i) {
        const std::uint8_t b =
            (login && i >= wire::CredentialOffset && i < wire::TokenOffset) ? 0 : packet[i];
        line += QByteArray::number(b);
        line += ' ';
    }
    return line;
}

void WritePacketLog(PacketTransport& t, const wire::Packet& packet, PacketDirection direction)
{
    if (!t.PacketLog || !t.PacketLog->isOpen())
        return;
    t.PacketLog->write(PacketLogLine(packet, direction) + "\r\n");
    t.PacketLog->flush();
}

void ClosePacketLog(PacketTransport& t)
{
    if (t.PacketLog)
        t.PacketLog->close();
    t.PacketLog.reset();
}
