// What an option table says about the program around its options, for --help and --version.
#pragma once

#include "options/Namespace.h"

#include <QString>

namespace tolvane::options
{

struct Program {
    QString name;                 // "tolvane-server", in the usage line
    QString description;          // under the usage line
    QString version;              // what --version prints; empty: no --version
    QString epilogue;             // after the options
    QString reloadNote;           // said of a reloadable option in --help and the man page
    bool singleDashWords = false; // -server is --server (else -abc is -a -b -c)
};

} // namespace tolvane::options
