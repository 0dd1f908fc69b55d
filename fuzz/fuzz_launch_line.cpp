// The launch line the hall passes, as any bytes, and the login packet made from it.
#include "app/Startup.h"
#include "wire/Packet.h"

#include <QString>
#include <cstddef>
#include <cstdint>

using namespace tolvane::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).trimmed();
    if (line.isEmpty())
        return 0;
    const std::optional<LaunchLine> launch = SplitLaunchLine(line);
    if (!launch)
        return 0;
    wire::Packet login;
    if (BuildLoginPacket(launch->Fields.AccountName, launch->Fields.LoginCredential, login) &&
        login.CommandCode() != 18)
        __builtin_trap();
    QString copy = line;
    WipeText(copy);
    if (!copy.isEmpty())
        __builtin_trap();
    return 0;
}
