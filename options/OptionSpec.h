// What the option table says about one option, apart from the record it fills: enough to parse
// it, check it, and describe it in --help and the man page.
#pragma once

#include "options/Namespace.h"

#include <QString>
#include <QStringList>
#include <utility>

namespace tolvane::options
{

enum class Kind {
    Flag,    // no value; in a config file true or false
    Integer, // a whole number within a range
    Text,    // any text, or what the row's check accepts
    Address, // an IP address
    Custom,  // parsed by the row's own setter (HOST:PORT and the like)
};

struct OptionSpec {
    OptionSpec() = default;
    OptionSpec(QString name_, QString valueName_, QString help_, Kind kind_, QString needs_ = {})
        : name(std::move(name_)), valueName(std::move(valueName_)), help(std::move(help_)),
          kind(kind_), needs(std::move(needs_))
    {
    }

    QString name;      // the long name, without its dashes
    QString valueName; // "N", "FILE"; empty for a flag
    QString help;      // one or more sentences, without the range and default
    Kind kind = Kind::Text;
    QString needs;           // what a good value is: "--NAME needs NEEDS, not 'VALUE'"
    QString range;           // shown with the help: "0..255"
    QString defaultText;     // shown with the help: "default 15"; empty shows none
    QString example;         // a good value other than the default, for the tests
    QStringList aliases;     // other names: "h" for help
    bool fileAllowed = true; // false: the command line only (actions, the file's own name)
    bool reloadable = false; // a running program takes a new value on reload (SIGHUP)
    bool secret = false;     // an error never repeats the value
    bool hidden = false;     // left out of --help and the man page

    bool isFlag() const { return kind == Kind::Flag; }
    // Every name it answers to, the long one first.
    QStringList names() const { return QStringList{name} + aliases; }
};

} // namespace tolvane::options
