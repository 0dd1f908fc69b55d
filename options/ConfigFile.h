// A config file of lines `key = value`, where a key is a long option name without its dashes;
// `#` at the start of a line or after a blank starts a comment. Each line is checked as the
// option it names in the program's table. Read, never written.
#pragma once

#include "options/Namespace.h"
#include "options/OptionTable.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tolvane::options
{

class ConfigFile
{
public:
    struct Entry {
        QString key;
        QString value; // as written; a flag's as true or false
    };

    // Reads and checks every line. On the first fault sets error to "FILE:LINE: key: why" and
    // returns false.
    bool load(const OptionTable& table, const QString& path, QString* error);
    const std::vector<Entry>& entries() const { return entries_; }
    // The entries as command-line arguments, in the file's order: "--key value", "--key" for a
    // flag that is true, nothing for one that is false.
    const QStringList& arguments() const { return arguments_; }

    static constexpr qint64 MaxBytes = 1 << 20;

private:
    std::vector<Entry> entries_;
    QStringList arguments_;
};

} // namespace tolvane::options
