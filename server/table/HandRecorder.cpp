/*
 * Records a table's hands for replays. Every packet the public view publishes while a hand runs
 * goes into one compact byte stream; each hand start resets it, and a voided hand releases it.
 * When the hand finishes, the stream is expanded back into packets. Seat names and dealt cards are
 * added, the whole is encoded as a hand file, and the result goes to the keep callback. If
 * encoding fails, the hand is only logged.
 */
#include "server/table/HandRecorder.h"

#include "server/base/ServerLog.h"
#include "server/table/Namespace.h"
#include "wire/Commands.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>
#include <array>

namespace tolvane::server::table
{

// Made a child of the table, so it is destroyed along with it.
HandRecorder::HandRecorder(GameTable* table, QString serverId, Keep keep)
    : QObject(table), table_(table), serverId_(std::move(serverId)), keep_(std::move(keep))
{
    connect(&table->publicView(), &PublicView::published, this, &HandRecorder::onPublished);
    connect(table, &GameTable::handFinished, this, &HandRecorder::onFinished);
    connect(table, &GameTable::handVoided, this, [this] {
        recording_ = false;
        forget();
    });
}

std::uint64_t HandRecorder::NewHandId()
{
    // Masked to 53 bits, with 0 replaced by 1, so an id lies in 1 .. 2^53 - 1.
    const std::uint64_t id = QRandomGenerator::system()->generate64() & ((1ull << 53) - 1);
    return id == 0 ? 1 : id;
}

void HandRecorder::add(const wire::Packet& packet)
{
    // No packet is kept past the maximum. Once count_ reaches HandFileChatRoom, chat packets are
    // dropped but others are still kept, up to the maximum.
    if (count_ >= wire::HandFileMaxPackets)
        return;
    if (packet.CommandCode() == wire::CmdChat && count_ >= wire::HandFileChatRoom)
        return;
    // Milliseconds since the hand start, capped at the 32-bit maximum and written little-endian.
    const std::uint32_t offset = std::uint32_t(std::min<qint64>(clock_.elapsed(), 0xFFFFFFFF));
    const char head[4] = {char(offset), char(offset >> 8), char(offset >> 16), char(offset >> 24)};
    stream_.append(head, sizeof head);
    // A bit per byte that is not zero, then those bytes: most of a packet is zeros, and the
    // token near its end keeps them from being trimmed.
    std::array<char, MaskBytes> mask{};
    // Bit i % 8 of mask byte i / 8 marks byte i as not zero. A packet starting 0, 7, 0, 0, 0, 0,
    // 0, 0, 3 gives mask bytes 0x02 and 0x01, then the bytes 7 and 3.
    for (std::size_t i = 0; i < packet.bytes.size(); ++i)
        mask[i / 8] = char(mask[i / 8] | (packet.bytes[i] != 0 ? 1 << (i % 8) : 0));
    stream_.append(mask.data(), qsizetype(mask.size()));
    for (const std::uint8_t b : packet.bytes) {
        if (b != 0)
            stream_.append(char(b));
    }
    ++count_;
}

void HandRecorder::forget()
{
    stream_ = QByteArray(); // its memory too, not only its length
    count_ = 0;
}

// Reverses add: reads each 4-byte offset and its mask, then takes one stream byte for each set
// bit. The stream is released once all records are read.
std::vector<wire::HandFilePacket> HandRecorder::takePackets()
{
    std::vector<wire::HandFilePacket> out;
    out.reserve(count_);
    const auto* at = reinterpret_cast<const std::uint8_t*>(stream_.constData());
    const auto* end = at + stream_.size();
    while (std::size_t(end - at) >= 4 + MaskBytes) {
        wire::HandFilePacket p;
        p.offsetMs = std::uint32_t(at[0] | at[1] << 8 | at[2] << 16 | std::uint32_t(at[3]) << 24);
        const std::uint8_t* mask = at + 4;
        at += 4 + MaskBytes;
        // Stops at the end of the stream even if the mask has more bits set.
        for (std::size_t i = 0; i < p.packet.bytes.size() && at < end; ++i) {
            if (mask[i / 8] & (1 << (i % 8)))
                p.packet.bytes[i] = *at++;
        }
        out.push_back(p);
    }
    forget();
    return out;
}

// The clock starts before the player info packets are added, so they get offsets near zero. The
// HandStart packet itself is added after them, through the recording_ check below.
void HandRecorder::onPublished(const wire::Packet& packet)
{
    if (packet.CommandCode() == wire::CmdHandStart) {
        // A hand begins: the players as they sit, then the deal.
        recording_ = true;
        forget();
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
    // Nothing is stored if the hand started before recording began or was voided.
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
        // A nickname too long for a hand file is replaced by the start of the account name.
        if (s.name.size() > wire::HandFileMaxName)
            s.name = p.account.left(int(wire::HandFileMaxName)).toStdString();
        for (const rules::CardWord w : summary.dealt[std::size_t(seat)])
            s.dealt.push_back(std::uint32_t(w));
    }
    // Empties the stream, so memory is released even when encoding fails below.
    hand.packets = takePackets();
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

// An empty encoding signals failure, and the reason is passed on. A hand id below 2^53 always fits
// the signed 64-bit record id.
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
