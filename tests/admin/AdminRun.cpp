/*
 * Starts the built tolvane-admin, writes the given bytes to its standard input and collects the
 * exit code, stdout and stderr.
 */
#include "AdminRun.h"

#include "ServerRun.h"

#include <QProcess>

QString AdminProgram()
{
    return BuildDir() + QStringLiteral("/server/admin/tolvane-admin");
}

AdminResult RunAdmin(const QStringList& arguments, const QByteArray& input)
{
    QProcess p;
    p.start(AdminProgram(), arguments);
    AdminResult r;
    if (!p.waitForStarted(30000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    // A timeout or a crash returns status -1 and no output.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
