/*
 * Keeps one file path and passes each read, write and delete to the platform's private-profile
 * calls with that path. Writes go straight through, a read trims its result, and the two deletions
 * pass no value (a key) or no key (a whole section).
 */
#include "util/Namespace.h"
#include "util/classIniFile.h"

#include "platform/PrivateProfile.h"

namespace tolvane::util
{

void classIniFile::WriteIniKey(const QString& section, const QString& key, const QString& value)
{
    platform::WritePrivateProfileString(section, key, value, fileName_);
}

void classIniFile::WriteIniKeys(const QString& section,
                                std::span<const platform::ProfileEntry> entries)
{
    platform::WritePrivateProfileStrings(section, entries, fileName_);
}

QString classIniFile::GetIniKey(const QString& section, const QString& key) const
{
    QString value = platform::GetPrivateProfileString(section, key, QString(), fileName_);
    qsizetype start = 0, end = value.size();
    // Trims only the space character, not tabs; "  ab " becomes "ab", and an all-space value ends
    // empty because end stops at start.
    while (start < end && value[start] == QLatin1Char(' '))
        ++start;
    while (end > start && value[end - 1] == QLatin1Char(' '))
        --end;
    value = value.mid(start, end - start);
    // Removes NUL characters anywhere in the trimmed value, not only at its ends.
    value.remove(QChar(0));
    return value;
}

QString classIniFile::DelIniKey(const QString& section, const QString& key)
{
    platform::WritePrivateProfileString(section, key, std::nullopt, fileName_);
    // The empty string is the only result and carries nothing.
    return QString();
}

QString classIniFile::DelIniSec(const QString& section)
{
    platform::WritePrivateProfileString(section, std::nullopt, QString(), fileName_);
    return QString();
}

} // namespace tolvane::util
