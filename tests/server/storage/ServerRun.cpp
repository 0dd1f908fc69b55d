#include "ServerRun.h"

#include <QCoreApplication>
#include <QRegularExpression>

QString ServerProgram()
{
    QString build = qEnvironmentVariable("TOLVANE_BUILD_DIR");
    if (build.isEmpty()) // the test program lives in <build>/tests/server/storage
        build = QCoreApplication::applicationDirPath() + QStringLiteral("/../../..");
    return build + QStringLiteral("/server/tolvane-server");
}

namespace
{

std::int64_t Get64(const Packet& p, int offset)
{
    return static_cast<std::int64_t>(p.get32le(offset)) |
           (static_cast<std::int64_t>(p.get32le(offset + 4)) << 32);
}

} // namespace

std::int64_t CoinsOf(const Packet& playerInfo)
{
    return Get64(playerInfo, 96);
}

ServerRun::~ServerRun()
{
    kill();
}

void ServerRun::kill()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

bool ServerRun::start(const QStringList& arguments, QString* why)
{
    launch(arguments);
    return waitUntilListening(why);
}

void ServerRun::launch(const QStringList& arguments)
{
    process_.start(ServerProgram(), QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                QStringLiteral("--bot-delay"), QStringLiteral("0")}
                                        << arguments);
}

bool ServerRun::waitUntilListening(QString* why)
{
    if (!process_.waitForStarted(10000)) {
        *why = process_.errorString();
        return false;
    }
    QByteArray line;
    while (!line.contains('\n') && process_.waitForReadyRead(30000))
        line += process_.readAllStandardOutput();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^listening on [^:]+:(\\d+)\n"))
            .match(QString::fromLatin1(line));
    if (!m.hasMatch()) {
        process_.waitForFinished(5000);
        *why = QString::fromLocal8Bit(line + process_.readAllStandardError());
        return false;
    }
    port_ = static_cast<quint16>(m.captured(1).toUInt());
    return true;
}

int HandPlayer::join(quint16 port, const QByteArray& account, const QByteArray& credential)
{
    if (!client_.connectTo(port))
        return 0;
    client_.login(account, credential);
    const int outcome = client_.waitForCommand(18).get8(15);
    if (outcome != 1)
        return outcome;
    const Packet own = client_.waitForCommand(20);
    client_.setOwnFlag(own.get8(6));
    coinsAtLogin_ = CoinsOf(own);
    Packet go(16);
    go.set8(6, client_.ownFlag());
    go.set8(15, 1);
    client_.send(go);
    return outcome;
}

bool HandPlayer::step(int waitMs)
{
    for (Packet p = client_.waitFor([](const Packet&) { return true; }, waitMs); p.command() != 0;
         p = client_.waitFor([](const Packet&) { return true; }, 0)) {
        if (p.command() == 1) {
            hand_.clear();
            for (int i = 0; i < p.get8(8); ++i)
                hand_.push_back(static_cast<rules::CardWord>(p.get32le(16 + 4 * i)));
            rules::SortHand(hand_.data(), static_cast<int>(hand_.size()));
        } else if (p.command() == 6 && p.get8(11) == client_.ownFlag() && p.get8(15) != 10) {
            Packet move(7);
            move.set8(6, client_.ownFlag());
            if (p.get8(15) == 1 && !hand_.empty()) { // must lead: the lowest card
                move.set8(15, 2);
                move.set8(17, 1);
                move.set8(20, (hand_.back() >> 24) & 0xFF);
                hand_.pop_back();
            } else {
                move.set8(15, 1);
            }
            client_.send(move);
        } else if (p.command() == 9) {
            ++results_;
            if (p.get8(6) == client_.ownFlag()) {
                const std::int64_t amount = Get64(p, 171);
                coinChange_ = p.get8(158) == 1 ? amount : p.get8(158) == 2 ? -amount : 0;
            }
        }
    }
    return results_ >= 4;
}

bool HandPlayer::leave()
{
    Packet bye(16);
    bye.set8(6, client_.ownFlag());
    bye.set8(14, 1);
    client_.send(bye);
    return client_.waitForDisconnect();
}
