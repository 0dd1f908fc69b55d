// Where the program's files are. From its build tree everything sits beside the executable;
// installed (FHS), what it ships is under share/ and lib/ and what it writes goes to the user's
// state folder. TOLVANE_HOME puts both in one folder of the caller's choosing.
#pragma once

#include <QString>

namespace platform
{

// The folder of the files the program writes: the hand record "info.lz", the packet log
// "log.txt". Installed: $XDG_STATE_HOME/tolvane (else ~/.local/state/tolvane), made on demand.
QString ProgramDirectory();
// Resolves a name like "\info.lz" against ProgramDirectory().
QString ProgramPath(const QString& relative);

// The folder of the files the program ships: "chat.txt", and the shared sounds in "..\common"
// (TOLVANE_HOME when set).
QString DataDirectory();
// Where the program ships its files: the installation's data folder, else beside the program.
QString ShippedDataDirectory();
// Resolves a name like "\chat.txt": the copy under TOLVANE_HOME when there is one, else the
// one the program ships.
QString DataPath(const QString& relative);

// The folder of the optional modules (web engine, sound output); TOLVANE_HOME does not move it.
QString ModuleDirectory();

// The shipped files and the modules of an installation whose programs are in programDir; empty
// when programDir is not one (a build tree).
QString InstalledDataDirectory(const QString& programDir);
QString InstalledModuleDirectory(const QString& programDir);

} // namespace platform
