// The real program: its first line names the address, and it serves a login there.
#include "ScriptedClient.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

// Finds the server binary under TOLVANE_BUILD_DIR when it is set, else two directories above this
// test program, then at server/tolvane-server below that.
QString ServerPath()
{
    QString build = qEnvironmentVariable("TOLVANE_BUILD_DIR");
    if (build.isEmpty()) // the test program lives in <build>/tests/server
        build = QCoreApplication::applicationDirPath() + QStringLiteral("/../..");
    return build + QStringLiteral("/server/tolvane-server");
}

} // namespace

TEST(ServerProgram, PrintsItsAddressFirstAndAcceptsALogin)
{
    QProcess server;
    // Port 0 lets the server pick a free port, which it must report on its first line; the
    // in-memory database leaves no file behind.
    server.start(ServerPath(),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                  QStringLiteral("4"), QStringLiteral("--turn"), QStringLiteral("12"),
                  QStringLiteral("--db"), QStringLiteral(":memory:")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray line;
    // Gathers standard output until a newline arrives or 20 seconds pass without data, so the
    // match below sees the whole first line.
    while (!line.contains('\n') && server.waitForReadyRead(20000))
        line += server.readAllStandardOutput();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\n"))
            .match(QString::fromLatin1(line));
    ASSERT_TRUE(m.hasMatch()) << line.constData();

    ScriptedClient c;
    ASSERT_TRUE(c.connectTo(static_cast<quint16>(m.captured(1).toUInt())));
    c.login("erin");
    // Command 18 is the login result: byte 15 is 1 for a seat, and byte 11 echoes the --turn value
    // given above.
    const Packet result = c.waitForCommand(18);
    EXPECT_EQ(result.U8(15), 1);
    EXPECT_EQ(result.U8(11), 12);
    server.terminate();
    server.waitForFinished(10000);
}

TEST(ServerProgram, RefusesBadOptions)
{
    // Each list is wrong differently: a port one past 65535, a bind that is no IP address, an
    // unknown option.
    for (const QStringList& args :
         {QStringList{QStringLiteral("--port"), QStringLiteral("65536")},
          QStringList{QStringLiteral("--bind"), QStringLiteral("nowhere")},
          QStringList{QStringLiteral("--frobnicate")}}) {
        QProcess server;
        server.start(ServerPath(), args);
        ASSERT_TRUE(server.waitForFinished(20000));
        // Each must end with exit code 2 and point to --help on standard error.
        EXPECT_EQ(server.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(server.readAllStandardError().contains("--help"));
    }
}
