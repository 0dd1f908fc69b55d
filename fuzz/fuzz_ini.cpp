// The INI reader and writer on any file: lookups, writes and removals with any names, and the
// promise that no write with any names can change another section's entry.
#include "FuzzSupport.h"
#include "platform/AnsiText.h"
#include "platform/PrivateProfile.h"
#include "util/classIniFile.h"

#include <QFile>
#include <fuzzer/FuzzedDataProvider.h>

namespace
{

QString Name(FuzzedDataProvider& in)
{
    const std::string bytes = in.ConsumeRandomLengthString(40);
    return platform::DecodeAnsi(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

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
    FuzzedDataProvider in(data, size);
    const QString section = Name(in);
    const QString key = Name(in);
    const QString value = Name(in);
    const int op = in.ConsumeIntegralInRange(0, 3);
    const std::vector<std::uint8_t> file = in.ConsumeRemainingBytes<std::uint8_t>();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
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
