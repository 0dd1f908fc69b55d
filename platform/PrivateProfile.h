// INI files with the private-profile semantics of the original system: section and key names
// compare without regard to case, the file, section and key are created on write as needed,
// every other line is kept byte for byte, and the file holds GBK text. Malformed lines are kept
// and skipped when looking up.
#pragma once

#include <QString>
#include <optional>
#include <span>

namespace platform
{

// Longest value returned, in bytes of the file (the original's 1024-byte buffer less its NUL).
inline constexpr int ProfileValueMaxBytes = 1023;

// The value of key in section, surrounding blanks and one pair of matching quotes removed and
// cut to ProfileValueMaxBytes; defaultValue when the file, section or key is missing.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& path);

// key = value in section. No key: removes the whole section. No value: removes the key.
// Removing from a missing file does not create it. Line breaks inside names and values are
// written as spaces so that a value can never add lines of its own. False when the file cannot
// be written.
bool WritePrivateProfileString(const QString& section, const std::optional<QString>& key,
                               const std::optional<QString>& value, const QString& path);

struct ProfileEntry {
    QString key;
    QString value;
};

// Every key = value of entries in section, in order, as WritePrivateProfileString would write
// them one by one, but reading and writing the file once.
bool WritePrivateProfileStrings(const QString& section, std::span<const ProfileEntry> entries,
                                const QString& path);

} // namespace platform
