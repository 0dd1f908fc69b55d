// INI file access for the hand record and quick-phrase files.
#pragma once

#include "util/Namespace.h"
#include "platform/PrivateProfile.h"

#include <QString>
#include <span>

namespace tolvane::util
{

class classIniFile
{
public:
    QString INIFileName() const { return fileName_; }
    void INIFileName(const QString& path) { fileName_ = path; }

    void WriteIniKey(const QString& section, const QString& key, const QString& value);
    // Several keys of one section, the file read and written once.
    void WriteIniKeys(const QString& section, std::span<const platform::ProfileEntry> entries);
    // Empty when the file, section or key is missing; surrounding spaces and NULs removed.
    QString GetIniKey(const QString& section, const QString& key) const;
    QString DelIniKey(const QString& section, const QString& key);
    QString DelIniSec(const QString& section);

private:
    QString fileName_;
};

} // namespace tolvane::util
