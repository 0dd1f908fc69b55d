// The server under attack: 64 loopback connections do the worst they can at once (chat floods,
// peers that never read, garbage, credential guessing, connections that only idle) while the
// real hall seats the real client at another table and the client plays a whole hand with bots.
// The hand must end normally, the server's memory must stay bounded, and the floods must be
// cut to a trickle. Everything stays on 127.x addresses and stops by itself.
#include "ServerRun.h"
#include "TestWait.h"
#include "server/session/Accounts.h"
#include "wire/ClientMessages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tolvane;
using namespace tolvane::server::session;

namespace
{

// Peak resident memory of a process, in KiB (0 when it cannot be read).
long PeakRssKb(qint64 pid)
{
    const QString status = ReadAll(QStringLiteral("/proc/%1/status").arg(pid));
    const auto m = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(status);
    return m.hasMatch() ? m.captured(1).toLong() : 0;
}

wire::Packet Login(const QByteArray& account, const QByteArray& credential)
{
    return *wire::EncodeLogin({account, credential, false, {}});
}

QByteArray Bytes(const wire::Packet& p)
{
    return QByteArray(reinterpret_cast<const char*>(p.data()), qsizetype(wire::PacketSize));
}

// One hostile connection and what it does on every tick.
struct Attacker {
    enum Kind { Flooder, NonReader, Garbage, Guesser, Idle };
    Kind kind;
    QString from;
    QByteArray account;
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received; // less than a packet
    int floodLines = 0;  // chat lines of the flood relayed to it
    int reconnects = 0;
};

class Soak : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hall_.valid());
        wire::Chat chat;
        chat.text = QString::fromLatin1("flood-line " + QByteArray(160, 'z'));
        floodLine_ = Bytes(wire::EncodeChat(chat));
        junk_.resize(32 * qsizetype(wire::PacketSize));
        for (char& c : junk_)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }

    QString serverLog() const { return hall_.path("server.log"); }

    void Connect(Attacker& a)
    {
        a.socket = std::make_unique<QTcpSocket>();
        a.socket->bind(QHostAddress(a.from), 0);
        QTcpSocket* s = a.socket.get();
        if (a.kind == Attacker::NonReader) {
            // Read nothing, and let the kernel hold little for it.
            s->setReadBufferSize(1);
            s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        } else {
            QObject::connect(s, &QTcpSocket::readyRead, s, [&a, s] {
                a.received += s->readAll();
                while (a.received.size() >= qsizetype(wire::PacketSize)) {
                    const wire::Packet p = wire::Packet::From(
                        {reinterpret_cast<const std::uint8_t*>(a.received.constData()),
                         wire::PacketSize});
                    a.received.remove(0, qsizetype(wire::PacketSize));
                    if (const auto chat = wire::DecodeChat(p);
                        chat && chat->text.contains(QLatin1String("flood-line")))
                        ++a.floodLines;
                }
            });
        }
        QObject::connect(s, &QTcpSocket::connected, s, [&a] {
            if (a.kind == Attacker::Flooder || a.kind == Attacker::NonReader) {
                a.socket->write(Bytes(Login(a.account, "secret")));
            } else if (a.kind == Attacker::Guesser) {
                a.socket->write(Bytes(Login("tester", "guess" + QByteArray::number(a.reconnects))));
            }
        });
        s->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port_);
    }

    // One round of mischief; the test's own buffers stay small, so the pressure sits in the
    // server's kernel buffers and in the server, where the limits act.
    void Tick(Attacker& a)
    {
        QTcpSocket* s = a.socket.get();
        if (s->state() == QAbstractSocket::UnconnectedState) {
            if ((a.kind == Attacker::Guesser || a.kind == Attacker::Garbage) &&
                a.reconnects < 200) {
                ++a.reconnects;
                Connect(a);
            }
            return;
        }
        if (s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() > 32 * 1024)
            return;
        switch (a.kind) {
        case Attacker::Flooder:
        case Attacker::NonReader:
            for (int i = 0; i < 32; ++i)
                s->write(floodLine_);
            break;
        case Attacker::Garbage:
            s->write(junk_);
            break;
        case Attacker::Guesser:
        case Attacker::Idle:
            break;
        }
    }

    QByteArray floodLine_;
    QByteArray junk_;
    HallRun hall_;
    ServerRun server_;
    quint16 port_ = 0;
};

TEST_F(Soak, TablesPlayOnWhileSixtyFourConnectionsAttack)
{
    // Accounts for the real client and the flooders; the guessers aim at the client's.
    QFile accounts(hall_.path("accounts"));
    ASSERT_TRUE(
        accounts.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    accounts.write(Accounts::MakeLine("tester", "secret", 2000) + "\n");
    for (int i = 0; i < 64; ++i)
        accounts.write(Accounts::MakeLine("flood" + QByteArray::number(i), "secret", 2000) + "\n");
    accounts.close();

    // A small quarantine, so that the peak says what the server holds rather than what the
    // sanitizer keeps of freed memory.
    QProcessEnvironment serverEnv = hall_.environment();
    serverEnv.insert("ASAN_OPTIONS", "detect_leaks=0:quarantine_size_mb=16");
    server_.process().setProcessEnvironment(serverEnv);
    QString why;
    // The attack lasts seed 11's hand; the deal comes 1 s after the table fills.
    ASSERT_TRUE(
        server_.start({"--turn", "1", "--seed", "11", "--first-hand-wait", "1", "--accounts",
                       accounts.fileName(), "--log", serverLog(), "--db", hall_.path("players.db")},
                      &why))
        << why.toStdString();
    port_ = server_.port();
    ASSERT_TRUE(hall_.start(port_));
    // The client's hand is on: its table takes no newcomer until the hand is over.
    ASSERT_TRUE(WaitFor([&] { return hall_.count("received 1127 ") > 0; }, 60000))
        << hall_.output().toStdString();
    const auto seated =
        QRegularExpression("tester logged in, table (\\d+)").match(ReadAll(serverLog()));
    ASSERT_TRUE(seated.hasMatch());
    const QString table = seated.captured(1);

    // 64 at once: 16 flooders that read, 16 that never read, 16 sending garbage, 8 guessing
    // the client's credential, 8 idling; spread over eight addresses, eight from each.
    std::vector<std::unique_ptr<Attacker>> attackers;
    const Attacker::Kind plan[] = {Attacker::Flooder,   Attacker::Flooder, Attacker::NonReader,
                                   Attacker::NonReader, Attacker::Garbage, Attacker::Garbage,
                                   Attacker::Guesser,   Attacker::Idle};
    for (int i = 0; i < 64; ++i) {
        auto a = std::make_unique<Attacker>();
        a->kind = plan[i % 8];
        a->from = QStringLiteral("127.0.0.%1").arg(2 + i / 8);
        a->account = "flood" + QByteArray::number(i);
        attackers.push_back(std::move(a));
    }
    for (auto& a : attackers)
        Connect(*a);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        for (auto& a : attackers)
            Tick(*a);
    });
    ticker.start(20);

    QElapsedTimer clock;
    clock.start();
    long peakKb = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { peakKb = std::max(peakKb, PeakRssKb(server_.process().processId())); });
    sampler.start(500);

    // The client's hand ends normally, whatever happens around it.
    const QRegularExpression handOver("table " + table + ": hand 1 over");
    const bool ended =
        WaitFor([&] { return handOver.match(ReadAll(serverLog())).hasMatch(); }, 240000);
    const qint64 attackMs = clock.elapsed();
    ticker.stop();
    sampler.stop();
    peakKb = std::max(peakKb, PeakRssKb(server_.process().processId()));
    const QString log = ReadAll(serverLog());
    ASSERT_TRUE(ended) << log.right(4000).toStdString();
    EXPECT_FALSE(log.contains("table " + table + ": hand abandoned"));
    EXPECT_EQ(server_.process().state(), QProcess::Running);

    // The floods were cut to a trickle: a reader at a flooding table saw each seat's burst and
    // then one line per 800 ms at most.
    int chatSeen = 0;
    for (const auto& a : attackers) {
        if (a->kind == Attacker::Flooder)
            chatSeen = std::max(chatSeen, a->floodLines);
    }
    const int allowed = 4 * (5 + static_cast<int>(attackMs / 800) + 1);
    EXPECT_LE(chatSeen, allowed);
    EXPECT_TRUE(log.contains("chat too fast"));
    // The guessers were slowed down: far fewer refusals than attempts could have made.
    const int refusals = static_cast<int>(log.count("wrong credential"));
    EXPECT_LT(refusals, 8 * 12) << refusals;

    const long limitKb = 256 * 1024;
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, limitKb);
    std::printf("soak: %lld ms of attack, server peak RSS %ld KiB, %d wrong-credential refusals, "
                "log %lld bytes\n",
                static_cast<long long>(attackMs), peakKb, refusals,
                static_cast<long long>(QFileInfo(serverLog()).size()));
    RecordProperty("server_peak_rss_kb", static_cast<int>(peakKb));
}

} // namespace
