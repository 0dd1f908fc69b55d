#include "server/table/HandRecorder.h"

#include "server/base/ServerLog.h"
#include "server/table/Namespace.h"
#include "wire/Commands.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace tolvane::server::table
{

HandRecorder::HandRecorder(GameTable* table, QString serverId, Keep keep)
    : QObject(table), table_(table), serverId_(std::move(serverId)), keep_(std::move(keep))
{
    connect(&table->publicView(), &PublicView::published, this, &HandRecorder::onPublished);
    connect(table, &GameTable::handFinished, this, &HandRecorder::onFinished);
    connect(table, &GameTable::handVoided, this, [this] {
        recording_ = false;
        packets_.clear();
    });
}

std::uint64_t HandRecorder::NewHandId()
{
    const std::uint64_t id = QRandomGenerator::system()->generate64() & ((1ull << 53) - 1);
    return id == 0 ? 1 : id;
}

void HandRecorder::add(const wire::Packet& packet)
{
    if (packets_.size() >= wire::HandFileMaxPackets)
        return;
    if (packet.CommandCode() == wire::CmdChat && packets_.size() >= wire::HandFileChatRoom)
        return;
    packets_.push_back({std::uint32_t(std::min<qint64>(clock_.elapsed(), 0xFFFFFFFF)), packet});
}

void HandRecorder::onPublished(const wire::Packet& packet)
{
    if (packet.CommandCode() == wire::CmdHandStart) {
        // A hand begins: the players as they sit, then the deal.
        recording_ = true;
        packets_.clear();
        startedMs_ = QDateTime::currentMSecsSinceEpoch();
        clock_.start();
        for (const wire::Packet& p : table_->publicView().introduction())
            if (p.CommandCode() == wire::CmdPlayerInfo)
                add(p);
    }
    if (recording_)
        add(packet);
}

void HandRecorder::onFinished(const GameTable::HandSummary& summary)
{
    if (!recording_)
        return;
    recording_ = false;
    wire::HandFile hand;
    hand.handId = NewHandId();
    hand.startedMs = startedMs_;
    hand.viewSeat = 0;
    hand.server = serverId_.toStdString();
    std::array<QByteArray, 4> accounts;
    for (int seat = 0; seat < 4; ++seat) {
        const PlayerProfile& p = table_->profileOf(seat);
        accounts[std::size_t(seat)] = p.account;
        wire::HandFileSeat& s = hand.seats[std::size_t(seat)];
        s.name = p.nickname.toStdString();
        if (s.name.size() > wire::HandFileMaxName)
            s.name = p.account.left(int(wire::HandFileMaxName)).toStdString();
        for (const rules::CardWord w : summary.dealt[std::size_t(seat)])
            s.dealt.push_back(std::uint32_t(w));
    }
    hand.packets = std::move(packets_);
    packets_.clear();
    HandReplayRecord record;
    QString error;
    if (!MakeRecord(hand, accounts, serverId_, record, &error)) {
        ServerLog::Write(QStringLiteral("table %1 hand %2 not kept for replays: %3")
                             .arg(table_->id())
                             .arg(summary.handNumber)
                             .arg(error));
        return;
    }
    keep_(record);
}

bool HandRecorder::MakeRecord(const wire::HandFile& hand, const std::array<QByteArray, 4>& accounts,
                              const QString& serverId, HandReplayRecord& record, QString* error)
{
    std::string why;
    const std::vector<std::uint8_t> bytes = wire::EncodeHandFile(hand, &why);
    if (bytes.empty()) {
        *error = QString::fromStdString(why);
        return false;
    }
    record.id = std::int64_t(hand.handId);
    record.atMs = hand.startedMs;
    record.serverId = serverId;
    record.accounts = accounts;
    record.data = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return true;
}

} // namespace tolvane::server::table
