// The INI reader and writer on any file: lookups, writes and removals with any names, and the
// promise that no write with any names can change another section's entry.
#include "FuzzSupport.h"
#include "platform/PrivateProfile.h"
#include "util/classIniFile.h"
#include "wire/Text.h"

#include <QFile>

using namespace tolvane::util;

namespace
{

// Input: section NUL key NUL value NUL, one operation byte, then the file.
struct Reader {
    const std::uint8_t* at;
    const std::uint8_t* end;

    QString Name()
    {
        const std::uint8_t* start = at;
        while (at < end && *at != 0)
            ++at;
        const QByteArray bytes(reinterpret_cast<const char*>(start), at - start);
        if (at < end)
            ++at;
        return wire::DecodeAnsi(bytes);
    }
    int Byte() { return at < end ? *at++ : 0; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    PrepareFuzzEnvironment();
    FuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = qEnvironmentVariable("TOLVANE_HOME") + QStringLiteral("/info.lz");
    Reader in{data, data + size};
    const QString section = in.Name();
    const QString key = in.Name();
    const QString value = in.Name();
    const int op = in.Byte() % 4;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(in.at), in.end - in.at);
    }

    classIniFile ini;
    ini.INIFileName(path);
    ini.GetIniKey(section, key);
    platform::GetPrivateProfileString(section, key, QStringLiteral("none"), path);

    // A known entry, then whatever the input asks; the entry must survive unless it was the
    // one asked about.
    ini.WriteIniKey(QStringLiteral("Probe"), QStringLiteral("Key"), QStringLiteral("v123"));
    if (ini.GetIniKey(QStringLiteral("Probe"), QStringLiteral("Key")) != QStringLiteral("v123"))
        __builtin_trap();
    switch (op) {
    case 0:
        ini.WriteIniKey(section, key, value);
        break;
    case 1:
        ini.DelIniKey(section, key);
        break;
    case 2:
        ini.DelIniSec(section);
        break;
    default:
        platform::WritePrivateProfileString(section, key, value, path);
        break;
    }
    const bool sameSection =
        section.trimmed().compare(QStringLiteral("Probe"), Qt::CaseInsensitive) == 0;
    if (!sameSection &&
        ini.GetIniKey(QStringLiteral("Probe"), QStringLiteral("Key")) != QStringLiteral("v123"))
        __builtin_trap();
    ini.GetIniKey(section, key);
    return 0;
}
