#include "platform/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// The build sets both from its install directories, relative to the programs' folder, so an
// installation can be moved as a whole (or installed under a temporary prefix by the tests).
#ifndef TOLVANE_DATA_FROM_PROGRAMS
#define TOLVANE_DATA_FROM_PROGRAMS "../share/games/tolvane/client"
#endif
#ifndef TOLVANE_MODULES_FROM_PROGRAMS
#define TOLVANE_MODULES_FROM_PROGRAMS "../lib/tolvane"
#endif

namespace platform
{

namespace
{

QString Home()
{
    const QString home = qEnvironmentVariable("TOLVANE_HOME");
    return home.isEmpty() ? QString() : QDir::cleanPath(home);
}

QString Resolve(const QString& dir, const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return QDir::cleanPath(dir + QLatin1Char('/') + rel);
}

// The user's own folder for what the program writes (XDG base directories: only an absolute
// $XDG_STATE_HOME counts).
QString StateDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    const QString dir = QDir::cleanPath(base + QStringLiteral("/tolvane"));
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

} // namespace

QString InstalledDataDirectory(const QString& programDir)
{
    const QString dir = Resolve(programDir, QStringLiteral(TOLVANE_DATA_FROM_PROGRAMS));
    return QFileInfo(dir).isDir() ? dir : QString();
}

QString InstalledModuleDirectory(const QString& programDir)
{
    if (InstalledDataDirectory(programDir).isEmpty())
        return {};
    return Resolve(programDir, QStringLiteral(TOLVANE_MODULES_FROM_PROGRAMS));
}

QString ProgramDirectory()
{
    const QString home = Home();
    if (!home.isEmpty())
        return home;
    const QString programs = QCoreApplication::applicationDirPath();
    return InstalledDataDirectory(programs).isEmpty() ? programs : StateDirectory();
}

QString ProgramPath(const QString& relative)
{
    return Resolve(ProgramDirectory(), relative);
}

QString ShippedDataDirectory()
{
    const QString programs = QCoreApplication::applicationDirPath();
    const QString installed = InstalledDataDirectory(programs);
    return installed.isEmpty() ? programs : installed;
}

QString DataDirectory()
{
    const QString home = Home();
    return home.isEmpty() ? ShippedDataDirectory() : home;
}

QString DataPath(const QString& relative)
{
    // A user's own copy under TOLVANE_HOME comes first; otherwise the program's, wherever it
    // was installed (a home of the user's files alone still finds the phrases).
    const QString home = Home();
    if (!home.isEmpty()) {
        const QString own = Resolve(home, relative);
        if (QFileInfo::exists(own))
            return own;
    }
    return Resolve(ShippedDataDirectory(), relative);
}

QString ModuleDirectory()
{
    const QString programs = QCoreApplication::applicationDirPath();
    const QString installed = InstalledModuleDirectory(programs);
    return installed.isEmpty() ? programs : installed;
}

} // namespace platform
