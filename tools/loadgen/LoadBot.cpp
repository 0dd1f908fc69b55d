/*
 * Runs one simulated player whose socket is driven by the shared poller. start opens a
 * non-blocking connection, onReady sees it complete, onConnected writes the login, and readAll
 * cuts the byte stream into fixed-size packets for onPacket and onTurn. When the server gives this
 * seat a turn, the think deadline fires act after a drawn pause; act picks a play from the rules
 * hints or passes, and may add a chat line. send writes at once and queues only what the kernel
 * refuses. A lost connection either ends the bot or starts the retry deadline, whose ticks redo
 * start with a reconnect login until the seat is resumed or the attempts run out, while LoadRun
 * reads the flags and drains the counters through the take methods.
 */
#include "tools/loadgen/LoadBot.h"

#include "tools/loadgen/Namespace.h"
#include "wire/ClientMessages.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvane::loadgen
{

namespace
{

// Picked in act by the bot's random state; the same state also decides whether a chat goes out at
// all.
const QString ChatLines[] = {
    QStringLiteral("快点吧，等得花都谢了"),
    QStringLiteral("好牌！"),
    QStringLiteral("这把稳了"),
};

} // namespace

// The random seed depends only on the bot's index, so for a given index the sequence of draws is
// the same in every run and bots differ from one another; index 0 starts at 1.
LoadBot::LoadBot(int index, const Settings& settings, const QElapsedTimer& clock, Poller* poller,
                 QObject* parent)
    : QObject(parent), index_(index), settings_(settings), clock_(clock), poller_(poller),
      think_(Clock::Steady()), random_(std::uint32_t(index) * 2654435761u + 1),
      retry_(Clock::Steady())
{
    // Both deadlines call back into the bot on expiry: think_ ends the pause before a play, and
    // retry_ is the reconnect tick.
    think_.onExpiry([this] { act(); });
    retry_.onExpiry([this] { retry(); });
}

LoadBot::~LoadBot()
{
    // A bot destroyed with its socket still open takes it off the poller before closing it, so the
    // poller keeps no entry for a number the system may hand out again.
    if (fd_ >= 0) {
        poller_->remove(fd_);
        ::close(fd_);
    }
}

void LoadBot::start()
{
    sockaddr_storage from{};
    sockaddr_storage to{};
    socklen_t fromSize = 0;
    socklen_t toSize = 0;
    // Fills only an IPv4 address (Qt gives 0 for an address that is not IPv4), with port and
    // address both in network byte order.
    const auto fill = [](const QHostAddress& a, quint16 port, sockaddr_storage* out,
                         socklen_t* size) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(out);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(a.toIPv4Address());
        *size = sizeof(sockaddr_in);
    };
    fill(settings_.server, settings_.port, &to, &toSize);
    // start also runs again from retry, so the state of any earlier connection is cleared here:
    // bytes left from the old stream would shift every packet boundary of the new one.
    connecting_ = false;
    pending_.clear();
    unsent_.clear();
    // The socket is non-blocking from the start, so connect below returns at once and nothing in
    // the bot blocks the shared loop.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        lost();
        return;
    }
    // Packets are small and sent one at a time; without TCP_NODELAY the kernel may hold them back
    // waiting for more, and that delay would show up in the measured latencies.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // LoadRun gives each bot a source address so that no address carries more bots than the server
    // allows per address; a failed bind is not checked, and connect then uses the default source.
    if (!settings_.source.isNull()) {
        fill(settings_.source, 0, &from, &fromSize);
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&from), fromSize);
    }
    // A non-blocking connect normally fails with EINPROGRESS, and its real outcome arrives in
    // onReady; any other error counts as a lost connection at once.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), toSize) != 0 &&
        errno != EINPROGRESS) {
        lost();
        return;
    }
    connecting_ = true;
    // Registered for writability only: a socket with a pending connect becomes writable when the
    // connect ends, whether it succeeded or failed.
    if (!poller_->add(fd_, this, false, true))
        lost();
}

void LoadBot::dropSocket()
{
    // The pending think is cancelled so that no play is attempted without a socket; retry_ is left
    // running, so a reconnect cycle goes on through the drop.
    think_.stop();
    if (fd_ >= 0) {
        poller_->remove(fd_);
        ::close(fd_);
        fd_ = -1;
    }
}

void LoadBot::close()
{
    // closed_ is the final state: close also stops the reconnect tick, and lost() checks closed_,
    // so nothing after this restarts the bot.
    closed_ = true;
    reconnecting_ = false;
    retry_.stop();
    dropSocket();
}

void LoadBot::lost()
{
    dropSocket();
    // Only a bot set to reconnect, that had logged in and was not already closed, seeks its seat
    // again; a bot lost before its first accepted login is simply done.
    if (!settings_.reconnect || !loggedIn_ || closed_) {
        close();
        return;
    }
    // Further losses during a reconnect cycle, such as a failed connect on one tick, neither reset
    // the attempt count nor restart the tick.
    if (!reconnecting_) {
        reconnecting_ = true;
        attempts_ = 0;
        retry_.start(ReconnectEveryMs);
    }
}

// Each tick of the client's reconnect, until the attempts are used up: a login written and not
// yet answered is waited for (the tick counts), else a new connection and its reconnect login.
void LoadBot::retry()
{
    // With 21 attempts every 3000 ms, ticks 1 to 21 each try and tick 22, 66 s after the loss,
    // closes the bot; LoadRun's watchResumes waits exactly that long.
    if (++attempts_ > ReconnectAttempts) {
        close();
        return;
    }
    // The next tick is armed before start, because start may fail at once and call lost(), which
    // does not re-arm a cycle already running.
    retry_.start(ReconnectEveryMs);
    if (fd_ >= 0 && !connecting_)
        return;
    // A connect still pending from the previous tick is abandoned and a new one is begun.
    dropSocket();
    start();
}

void LoadBot::onReady(std::uint32_t events)
{
    // While connecting, the first readiness is the connect's outcome, which SO_ERROR reports.
    if (connecting_) {
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0 || (events & (EPOLLERR | EPOLLHUP))) {
            lost();
            return;
        }
        connecting_ = false;
        // Interest is narrowed to reading before onConnected sends the login, because send adds
        // writability back if the login does not all go at once; narrowing after the send would
        // drop that interest with bytes still queued.
        poller_->modify(fd_, true, false);
        onConnected();
        return;
    }
    // Queued bytes go out as the socket takes them, and a partial send leaves the rest at the
    // front. Writability interest is dropped once the queue is empty, since a writable socket
    // would otherwise wake the poller on every pass.
    if ((events & EPOLLOUT) && !unsent_.isEmpty()) {
        const ssize_t n = ::send(fd_, unsent_.constData(), std::size_t(unsent_.size()),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            unsent_.remove(0, n);
        if (unsent_.isEmpty())
            poller_->modify(fd_, true, false);
    }
    // Hang-ups and errors also go through readAll, where recv returns the end or the error and
    // lost() follows.
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR))
        readAll();
}

void LoadBot::onConnected()
{
    // With firstAccount 1000, bot 5 logs in as load1005; every bot uses the password load.
    const QByteArray account = "load" + QByteArray::number(settings_.firstAccount + index_);
    std::optional<wire::Packet> login = wire::EncodeLogin({account, "load", false, {}});
    // A login after a loss becomes a reconnect login carrying token_, the last token seen in any
    // packet, low byte first: token 0x1234 gives 0x34, 0x12.
    if (login && reconnecting_)
        wire::MakeReconnectLogin(*login, {std::uint8_t(token_ & 0xFF), std::uint8_t(token_ >> 8)});
    if (login)
        send(*login);
}

// The swap hands over the samples collected since the last take and leaves the bot's list empty
// for the next interval.
std::vector<float> LoadBot::takeLatencies()
{
    std::vector<float> out;
    out.swap(latencies_);
    return out;
}

int LoadBot::takeHandsOver()
{
    // Returns the count since the previous take and resets it to 0.
    return std::exchange(handsOver_, 0);
}

int LoadBot::takeChats()
{
    return std::exchange(chats_, 0);
}

// Straight to the kernel; only what it does not take waits here.
void LoadBot::send(const wire::Packet& p)
{
    // Packets given while there is no socket, or while the connect is pending, are dropped, not
    // queued.
    if (fd_ < 0 || connecting_)
        return;
    const char* bytes = reinterpret_cast<const char*>(p.bytes.data());
    const qint64 size = qint64(p.bytes.size());
    qint64 sent = 0;
    // The kernel is tried directly only when nothing is queued; otherwise new bytes would overtake
    // older ones still waiting.
    if (unsent_.isEmpty()) {
        const ssize_t n = ::send(fd_, bytes, std::size_t(size), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            sent = n;
    }
    if (sent < size) {
        // Writability interest is added only when the queue goes from empty to not empty; onReady
        // removes it when the queue drains.
        if (unsent_.isEmpty())
            poller_->modify(fd_, true, true);
        unsent_.append(bytes + sent, size - sent);
    }
}

void LoadBot::readAll()
{
    // The scratch buffer belongs to the poller and is shared, so every byte received is copied
    // into pending_ before the next recv.
    const std::span<std::uint8_t> buffer = poller_->scratch();
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        // Nothing more to read for now; EINTR also just ends this pass, and the poller reports the
        // socket again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // Zero means the server closed the stream; any other error is a lost connection as well.
        if (n <= 0) {
            lost();
            return;
        }
        pending_.append(reinterpret_cast<const char*>(buffer.data()), n);
        qsizetype at = 0;
        // The stream is made of fixed-size packets: whole ones are cut off the front and the
        // remainder waits for more bytes. With two and a half packets pending, two are handled and
        // half a packet stays.
        while (pending_.size() - at >= qsizetype(wire::PacketSize)) {
            wire::Packet p;
            std::copy_n(pending_.constData() + at, wire::PacketSize, p.bytes.begin());
            at += qsizetype(wire::PacketSize);
            // The token is taken from every packet before it is handled, so the one kept always
            // comes from the latest packet, ready for a reconnect login.
            token_ = quint16(p.U8(wire::TokenOffset) | p.U8(wire::TokenOffset + 1) << 8);
            onPacket(p);
            // Handling a packet can close the bot, so the loop stops rather than touch a closed
            // descriptor; the next start clears pending_.
            if (fd_ < 0)
                return;
        }
        pending_.remove(0, at);
        // A read that did not fill the buffer drained the socket; a full read may have left more
        // behind, so the loop reads again.
        if (std::size_t(n) < buffer.size())
            return;
    }
}

void LoadBot::onPacket(const wire::Packet& p)
{
    switch (p.CommandCode()) {
    case wire::CmdLoginResult:
        // An accepted login is answered at once with a Continue of flag 0, before any seat flag is
        // known. Anything else marks the bot closed, so LoadRun counts it as closed and lost()
        // will not reconnect it.
        if (const auto m = wire::DecodeLoginResult(p); m && m->outcome == wire::LoginAccepted) {
            loggedIn_ = true;
            send(wire::EncodeContinue(0));
        } else {
            closed_ = true;
        }
        break;
    case wire::CmdReconnectResult:
        if (const auto m = wire::DecodeReconnectResult(p); m && m->outcome == wire::LoginAccepted) {
            // The seat is back: the cycle ends, and the time is kept for LoadRun, which compares
            // it with the moment the server was killed.
            reconnecting_ = false;
            retry_.stop();
            resumedAtMs_ = clock_.elapsed();
        } else {
            close();
        }
        break;
    case wire::CmdHandStart:
        if (const auto m = wire::DecodeHandStart(p)) {
            // The seat flag identifies this bot's own turns, plays and results for the rest of the
            // hand.
            flag_ = m->seatFlag;
            inHand_ = true;
            hand_.clear();
            // The card count from the server is clamped to the packet's slots.
            const int n = std::min<int>(m->count, int(wire::HandStartCardSlots));
            for (int i = 0; i < n; ++i)
                hand_.push_back(rules::CardWord(m->cards[std::size_t(i)]));
            // Hint indices in act refer to positions in this sorted hand; onTurn removes played
            // cards by value, which keeps the remaining cards in order.
            rules::SortHand(hand_.data(), int(hand_.size()));
            lastCards_.clear();
            lastType_ = 0;
        }
        break;
    case wire::CmdTurn:
        onTurn(p);
        break;
    case wire::CmdHandResult:
        // Results for other seats are ignored. Each of the four bots at a table counts its own
        // result, which is why LoadRun divides by four, and continuing with its flag asks for the
        // next hand.
        if (const auto m = wire::DecodeHandResult(p); m && m->seatFlag == flag_) {
            inHand_ = false;
            ++handsOver_;
            send(wire::EncodeContinue(flag_));
        }
        break;
    default:
        break;
    }
}

void LoadBot::onTurn(const wire::Packet& p)
{
    const auto m = wire::DecodeTurn(p);
    if (!m)
        return;
    // The first turn packet that names this seat as actor after act's send closes the latency
    // sample; sentAtNs_ at -1 means no sample is outstanding.
    if (m->actorFlag == flag_ && sentAtNs_ >= 0) {
        latencies_.push_back(float(double(clock_.nsecsElapsed() - sentAtNs_) / 1e6));
        sentAtNs_ = -1;
    }
    // A card leaves the hand when the server says it was played: a play lost with a connection
    // leaves the hand as the server has it.
    if (m->actorFlag == flag_) {
        for (int i = 0; i < std::min<int>(m->count, int(wire::TurnCardSlots)); ++i)
            std::erase(hand_, rules::CardWord(m->cards[std::size_t(i)]));
    }
    // A pass carries no cards, so the cards to beat stay those of the last play.
    if (m->count > 0) {
        lastCards_.clear();
        const int n = std::min<int>(m->count, int(wire::TurnCardSlots));
        for (int i = 0; i < n; ++i)
            lastCards_.push_back(rules::CardWord(m->cards[std::size_t(i)]));
        lastType_ = m->playType;
    }
    // A new trick means the next player leads freely, with nothing to beat.
    mustLead_ = m->subType == wire::TurnNewTrick;
    if (mustLead_) {
        lastCards_.clear();
        lastType_ = 0;
    }
    // No pause is drawn when the hand is over, when the next turn belongs to another seat, or when
    // this hand is empty.
    if (m->subType == wire::TurnHandOver || m->nextFlag != flag_ || hand_.empty())
        return;
    const int mean = settings_.thinkMs;
    // The pause is half the mean plus a draw from 0 to the mean: with thinkMs 1000 it falls
    // between 500 and 1500 ms, and a mean of 0 gives no pause.
    think_.start(mean <= 0 ? 0 : int(mean / 2 + random_ % std::uint32_t(mean + 1)));
    // The random state advances by a linear congruential step, modulo 2^32 through unsigned
    // wrap-around, after each use.
    random_ = random_ * 1664525u + 1013904223u;
}

void LoadBot::act()
{
    std::vector<int> picked;
    // Leading takes the rules' lead hint; following takes the first candidate, when any play beats
    // the last one.
    if (mustLead_) {
        picked = rules::LeadHint(hand_.data(), int(hand_.size()));
    } else {
        const rules::Hints hints = rules::FindHints(
            lastType_, int(lastCards_.size()), lastCards_.data(), hand_.data(), int(hand_.size()));
        if (hints.count > 0)
            picked = rules::HintCandidate(hints.text, 0);
    }
    // Indices are put in ascending order, so the cards and their ids go out in hand order.
    std::sort(picked.begin(), picked.end());
    // No candidate, or more cards than the packet has id slots, becomes a pass.
    if (picked.empty() || picked.size() > wire::PlayIdSlots) {
        send(wire::EncodePlayOrPass(wire::Pass(flag_)));
    } else {
        std::vector<rules::CardWord> cards;
        for (int s : picked)
            cards.push_back(hand_[std::size_t(s)]);
        wire::PlayOrPass play;
        play.seatFlag = flag_;
        play.action = wire::ActionPlay;
        play.count = std::uint8_t(cards.size());
        // The play's type is classified locally and sent with the card ids.
        play.playType = std::uint8_t(rules::ClassifyPlay(int(cards.size()), cards.data()));
        for (std::size_t i = 0; i < cards.size(); ++i)
            play.ids[i] = std::uint8_t(rules::CardIdOf(cards[i]));
        send(wire::EncodePlayOrPass(play));
    }
    // The latency clock starts for passes as well as plays; onTurn stops it.
    sentAtNs_ = clock_.nsecsElapsed();
    // With chatEvery 20, a chat goes out when the random state is a multiple of 20, about one turn
    // in 20.
    if (settings_.chatEvery > 0 && random_ % std::uint32_t(settings_.chatEvery) == 0) {
        wire::Chat chat;
        chat.seatFlag = flag_;
        chat.text = ChatLines[random_ % 3];
        send(wire::EncodeChat(chat));
        ++chats_;
    }
    // The state is advanced here too, so the next turn's pause uses a fresh value.
    random_ = random_ * 1664525u + 1013904223u;
}

} // namespace tolvane::loadgen
