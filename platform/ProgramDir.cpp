#include "platform/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>

namespace platform
{

QString ProgramDirectory()
{
    const QString home = qEnvironmentVariable("TOLVANE_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QCoreApplication::applicationDirPath();
}

QString ProgramPath(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    return QDir::cleanPath(ProgramDirectory() + QLatin1Char('/') + rel);
}

} // namespace platform
