// The hall's room as the user sees it while the real client it launched logs in to a scripted
// server and is then dropped by it.
#include "TestWait.h"
#include "hall/HallTableView.h"
#include "hall/HallWindow.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace
{

TEST(HallSeatView, ShowsTheUserAtTheChosenSeatUntilTheClientGivesTheHallBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("TOLVANE_IPC_DIR", dir.path().toUtf8());
    qputenv("TOLVANE_HOME", dir.path().toUtf8());
    qputenv("TOLVANE_NO_SOUND", "1");

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QByteArray login;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] { login += peer->readAll(); });
    });

    HallOptions options;
    options.account = QStringLiteral("<b>alice</b>");
    options.credential = QStringLiteral("s3cret");
    options.serverPort = server.serverPort();
    options.clientPath = QStringLiteral(TOLVANE_PATH);
    HallWindow hall(options);
    QStringList log;
    QObject::connect(&hall, &HallWindow::logged, [&](const QString& line) { log << line; });
    ASSERT_TRUE(hall.startListening());
    hall.show();
    qint64 clientPid = 0;
    struct Cleanup {
        qint64& pid;
        ~Cleanup()
        {
            if (pid > 0)
                ::kill(pid_t(pid), SIGTERM);
        }
    } cleanup{clientPid};

    QPushButton* seat = hall.tableView(3)->seatButton(2);
    EXPECT_EQ(seat->text(), QStringLiteral("入座"));
    EXPECT_EQ(hall.tableView(2)->seatButton(0)->text(), QStringLiteral("老张"));
    EXPECT_FALSE(hall.tableView(2)->seatButton(0)->isEnabled()) << "a taken seat";
    seat->click();
    for (const QString& line : log) {
        const auto m =
            QRegularExpression(QStringLiteral("client started \\(pid (\\d+)\\)")).match(line);
        if (m.hasMatch())
            clientPid = m.captured(1).toLongLong();
    }
    ASSERT_GT(clientPid, 0) << qPrintable(log.join(u'\n'));
    EXPECT_EQ(seat->text(), options.account) << "the name as typed, never markup";
    EXPECT_FALSE(hall.tableView(0)->seatButton(0)->isEnabled()) << "one seat at a time";

    ASSERT_TRUE(WaitFor([&] { return login.size() >= 272; }, SlowStartMs));
    ASSERT_TRUE(
        WaitFor([&] { return hall.room().status() == HallRoom::Status::Seated; }, SlowStartMs))
        << qPrintable(log.join(u'\n'));
    EXPECT_TRUE(hall.room().isOwn(3, 2));
    EXPECT_EQ(seat->toolTip(), QStringLiteral("已入座"));
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("s3cret")));

    // The server drops the idle client: it goes back to the hall and the seat is free again.
    peer->disconnectFromHost();
    ASSERT_TRUE(
        WaitFor([&] { return hall.room().status() == HallRoom::Status::Free; }, SlowStartMs))
        << qPrintable(log.join(u'\n'));
    EXPECT_EQ(seat->text(), QStringLiteral("入座"));
    EXPECT_TRUE(seat->isEnabled());
}

} // namespace
