// The user's seat as the hall shows it while the real client it launched logs in to a scripted
// server and is then dropped by it.
#include "HallInProcess.h"
#include "TestWait.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane::hall;

namespace
{

TEST(HallSeatView, ShowsTheUsersSeatUntilTheClientGivesTheHallBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QByteArray login;
    // The client's login; the hall's own questions (the account, the table list) are let be.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
            if (s->bytesAvailable() < 4 && s != peer)
                return;
            const QByteArray bytes = s->readAll();
            if (s != peer && bytes.at(3) != 18)
                return;
            peer = s;
            login += bytes;
        });
    });

    HallOptions options;
    options.account = QStringLiteral("<b>alice</b>");
    options.credential = QStringLiteral("s3cret");
    options.serverPort = server.serverPort();
    HallInProcess run(dir, options);
    HallWindow& hall = run.window();
    ASSERT_TRUE(hall.startListening());
    hall.show();

    QPushButton* seat = hall.findChild<QPushButton*>(QStringLiteral("quickSeat"));
    QLabel* status = hall.findChild<QLabel*>(QStringLiteral("seatStatus"));
    QLabel* name = hall.findChild<QLabel*>(QStringLiteral("playerName"));
    ASSERT_TRUE(seat && status && name);
    EXPECT_EQ(name->text(), options.account);
    EXPECT_EQ(name->textFormat(), Qt::PlainText) << "the name as typed, never markup";
    seat->click();
    ASSERT_GT(run.clientPid(), 0) << qPrintable(run.log());
    EXPECT_FALSE(seat->isEnabled()) << "one seat at a time";

    ASSERT_TRUE(WaitFor([&] { return login.size() >= 272; }, SlowStartMs));
    ASSERT_TRUE(
        WaitFor([&] { return hall.room().status() == HallRoom::Status::Seated; }, SlowStartMs))
        << qPrintable(run.log());
    EXPECT_EQ(status->text(), QStringLiteral("已入座"));
    EXPECT_FALSE(run.log().contains(QStringLiteral("s3cret")));

    // The server drops the idle client: it goes back to the hall and the seat is free again.
    peer->disconnectFromHost();
    ASSERT_TRUE(
        WaitFor([&] { return hall.room().status() == HallRoom::Status::Free; }, SlowStartMs))
        << qPrintable(run.log());
    EXPECT_TRUE(seat->isEnabled());
    EXPECT_TRUE(status->text().isEmpty());
}

} // namespace
