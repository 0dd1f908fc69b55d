// One load connection playing as a simple bot: logs in, continues, leads with the lead hint,
// follows with the first hint candidate or passes, and now and then says a chat line. Its socket
// is a bare descriptor on the run's poller and its pause a deadline, so that thousands of bots
// cost the generator what they do, not what they are.
#pragma once

#include "rules/rules.h"
#include "server/loop/Deadline.h"
#include "server/loop/Poller.h"
#include "tools/loadgen/Namespace.h"
#include "wire/Packet.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <cstdint>
#include <vector>

namespace tolvane::loadgen
{

class LoadBot : public QObject, private Poller::Handler
{
    Q_OBJECT
public:
    struct Settings {
        QHostAddress server;
        quint16 port = 0;
        QHostAddress source;  // the local address to connect from
        int thinkMs = 1000;   // mean pause before a play; each is drawn from 0.5..1.5 of it
        int chatEvery = 20;   // one chat line in about this many own turns; 0 never
        int firstAccount = 0; // bot i logs in as load<firstAccount + i>
        // A seated bot whose connection is lost reconnects as the client does: a reconnect
        // login with its session token every 3 s, 21 attempts.
        bool reconnect = false;
    };
    static constexpr int ReconnectEveryMs = 3000;
    static constexpr int ReconnectAttempts = 21;
    // clock: the run's clock, shared so that latencies of all bots line up.
    LoadBot(int index, const Settings& settings, const QElapsedTimer& clock,
            tolvane::server::loop::Poller* poller, QObject* parent = nullptr);
    ~LoadBot() override;

    void start();
    bool loggedIn() const { return loggedIn_; }
    bool closed() const { return closed_; }
    // Lost its connection and trying to get its seat back.
    bool reconnecting() const { return reconnecting_; }
    // Dealt a hand whose result it has not had yet.
    bool inHand() const { return inHand_; }
    // Clock milliseconds of the last seat resumed by a reconnect; -1 never.
    qint64 resumedAtMs() const { return resumedAtMs_; }
    // Milliseconds from each own play or pass leaving until its echo arrived, since the last take.
    std::vector<float> takeLatencies();
    int takeHandsOver();
    int takeChats();

private:
    void onReady(std::uint32_t events) override;
    void onConnected();
    void readAll();
    void close();
    // The connection is gone: the seat is sought again, or the bot is done.
    void lost();
    void dropSocket();
    void retry();
    void onPacket(const wire::Packet& p);
    void onTurn(const wire::Packet& p);
    void act();
    void send(const wire::Packet& p);

    int index_;
    Settings settings_;
    const QElapsedTimer& clock_;
    tolvane::server::loop::Poller* poller_;
    int fd_ = -1;
    bool connecting_ = false;
    tolvane::server::loop::Deadline think_;
    QByteArray pending_;
    QByteArray unsent_;
    bool loggedIn_ = false;
    bool closed_ = false;
    std::uint8_t flag_ = 0;
    std::vector<rules::CardWord> hand_;
    std::vector<rules::CardWord> lastCards_;
    int lastType_ = 0;
    bool mustLead_ = false;
    qint64 sentAtNs_ = -1;
    std::vector<float> latencies_;
    int handsOver_ = 0;
    int chats_ = 0;
    std::uint32_t random_;
    quint16 token_ = 0;
    bool reconnecting_ = false;
    bool inHand_ = false;
    int attempts_ = 0;
    qint64 resumedAtMs_ = -1;
    tolvane::server::loop::Deadline retry_;
};

} // namespace tolvane::loadgen
