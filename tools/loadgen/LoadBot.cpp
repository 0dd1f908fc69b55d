#include "tools/loadgen/LoadBot.h"

#include "wire/ClientMessages.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <QTcpSocket>
#include <algorithm>
#include <sys/socket.h>

namespace
{

const QString ChatLines[] = {
    QStringLiteral("快点吧，等得花都谢了"),
    QStringLiteral("好牌！"),
    QStringLiteral("这把稳了"),
};

} // namespace

LoadBot::LoadBot(int index, const Settings& settings, const QElapsedTimer& clock, QObject* parent)
    : QObject(parent), index_(index), settings_(settings), clock_(clock),
      socket_(new QTcpSocket(this)), random_(std::uint32_t(index) * 2654435761u + 1)
{
    think_.setSingleShot(true);
    connect(&think_, &QTimer::timeout, this, &LoadBot::act);
    connect(socket_, &QTcpSocket::readyRead, this, &LoadBot::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, [this] { closed_ = true; });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { closed_ = true; });
    connect(socket_, &QTcpSocket::connected, this, [this] {
        const QByteArray account = "load" + QByteArray::number(index_);
        if (const auto login = wire::EncodeLogin({account, "load", false, {}}))
            send(*login);
    });
}

void LoadBot::start()
{
    if (!settings_.source.isNull())
        socket_->bind(settings_.source);
    socket_->connectToHost(settings_.server, settings_.port);
}

std::vector<float> LoadBot::takeLatencies()
{
    std::vector<float> out;
    out.swap(latencies_);
    return out;
}

int LoadBot::takeHandsOver()
{
    return std::exchange(handsOver_, 0);
}

int LoadBot::takeChats()
{
    return std::exchange(chats_, 0);
}

void LoadBot::send(const wire::Packet& p)
{
    // As the server does: straight to the kernel while Qt's buffer is empty, so that thousands
    // of sockets do not arm and disarm write notifiers on every packet.
    const char* bytes = reinterpret_cast<const char*>(p.bytes.data());
    const qint64 size = qint64(p.bytes.size());
    qint64 sent = 0;
    if (socket_->bytesToWrite() == 0 && socket_->state() == QAbstractSocket::ConnectedState) {
        const ssize_t n = ::send(int(socket_->socketDescriptor()), bytes, std::size_t(size),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            sent = n;
    }
    if (sent < size)
        socket_->write(bytes + sent, size - sent);
}

void LoadBot::onReadyRead()
{
    pending_.append(socket_->readAll());
    qsizetype at = 0;
    while (pending_.size() - at >= qsizetype(wire::PacketSize)) {
        wire::Packet p;
        std::copy_n(pending_.constData() + at, wire::PacketSize, p.bytes.begin());
        at += qsizetype(wire::PacketSize);
        onPacket(p);
    }
    pending_.remove(0, at);
}

void LoadBot::onPacket(const wire::Packet& p)
{
    switch (p.CommandCode()) {
    case wire::CmdLoginResult:
        if (const auto m = wire::DecodeLoginResult(p); m && m->outcome == wire::LoginAccepted) {
            loggedIn_ = true;
            send(wire::EncodeContinue(0));
        } else {
            closed_ = true;
        }
        break;
    case wire::CmdHandStart:
        if (const auto m = wire::DecodeHandStart(p)) {
            flag_ = m->seatFlag;
            hand_.clear();
            const int n = std::min<int>(m->count, int(wire::HandStartCardSlots));
            for (int i = 0; i < n; ++i)
                hand_.push_back(rules::CardWord(m->cards[std::size_t(i)]));
            rules::SortHand(hand_.data(), int(hand_.size()));
            lastCards_.clear();
            lastType_ = 0;
        }
        break;
    case wire::CmdTurn:
        onTurn(p);
        break;
    case wire::CmdHandResult:
        if (const auto m = wire::DecodeHandResult(p); m && m->seatFlag == flag_) {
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
    if (m->actorFlag == flag_ && sentAtNs_ >= 0) {
        latencies_.push_back(float(double(clock_.nsecsElapsed() - sentAtNs_) / 1e6));
        sentAtNs_ = -1;
    }
    if (m->count > 0) {
        lastCards_.clear();
        const int n = std::min<int>(m->count, int(wire::TurnCardSlots));
        for (int i = 0; i < n; ++i)
            lastCards_.push_back(rules::CardWord(m->cards[std::size_t(i)]));
        lastType_ = m->playType;
    }
    mustLead_ = m->subType == wire::TurnNewTrick;
    if (mustLead_) {
        lastCards_.clear();
        lastType_ = 0;
    }
    if (m->subType == wire::TurnHandOver || m->nextFlag != flag_ || hand_.empty())
        return;
    const int mean = settings_.thinkMs;
    think_.start(mean <= 0 ? 0 : int(mean / 2 + random_ % std::uint32_t(mean + 1)));
    random_ = random_ * 1664525u + 1013904223u;
}

void LoadBot::act()
{
    std::vector<int> picked;
    if (mustLead_) {
        picked = rules::LeadHint(hand_.data(), int(hand_.size()));
    } else {
        const rules::Hints hints = rules::FindHints(
            lastType_, int(lastCards_.size()), lastCards_.data(), hand_.data(), int(hand_.size()));
        if (hints.count > 0)
            picked = rules::HintCandidate(hints.text, 0);
    }
    std::sort(picked.begin(), picked.end());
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
        play.playType = std::uint8_t(rules::ClassifyPlay(int(cards.size()), cards.data()));
        for (std::size_t i = 0; i < cards.size(); ++i)
            play.ids[i] = std::uint8_t(rules::CardIdOf(cards[i]));
        for (auto it = picked.rbegin(); it != picked.rend(); ++it)
            hand_.erase(hand_.begin() + *it);
        send(wire::EncodePlayOrPass(play));
    }
    sentAtNs_ = clock_.nsecsElapsed();
    if (settings_.chatEvery > 0 && random_ % std::uint32_t(settings_.chatEvery) == 0) {
        wire::Chat chat;
        chat.seatFlag = flag_;
        chat.text = ChatLines[random_ % 3];
        send(wire::EncodeChat(chat));
        ++chats_;
    }
    random_ = random_ * 1664525u + 1013904223u;
}
