// Keeps each finished hand of one table for replays: it reads the table's public view from the
// deal to the results, adds every seat's dealt cards when the hand is finished, and hands the
// hand file (wire/HandFile.h) to be stored. A voided hand is dropped.
#pragma once

#include "server/storage/HandReplayRecord.h"
#include "server/table/GameTable.h"
#include "server/table/Namespace.h"
#include "wire/HandFile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <vector>

namespace tolvane::server::table
{

class HandRecorder : public QObject
{
    Q_OBJECT
public:
    using Keep = std::function<void(const HandReplayRecord&)>;

    // Lives as long as the table (its child).
    HandRecorder(GameTable* table, QString serverId, Keep keep);

    // The record of a finished hand from its file and the seats' accounts; false when the hand
    // does not fit a hand file.
    static bool MakeRecord(const wire::HandFile& hand, const std::array<QByteArray, 4>& accounts,
                           const QString& serverId, HandReplayRecord& record, QString* error);
    // A fresh hand id: random, above 0 and below 2^53 (a JSON number keeps it exactly).
    static std::uint64_t NewHandId();

private:
    void onPublished(const wire::Packet& packet);
    void onFinished(const GameTable::HandSummary& summary);
    void add(const wire::Packet& packet);
    void forget();
    std::vector<wire::HandFilePacket> takePackets();

    GameTable* table_;
    QString serverId_;
    Keep keep_;
    bool recording_ = false;
    qint64 startedMs_ = 0;
    QElapsedTimer clock_;
    // The hand so far, compact: per packet its offset (4 bytes), a mask of its bytes that are not
    // zero (a bit each) and those bytes. A table holds one hand's worth while it plays; as full
    // 272-byte packets in a growing vector it was a third of the memory a connection costs. It
    // is let go between hands.
    static constexpr std::size_t MaskBytes = wire::PacketSize / 8;
    QByteArray stream_;
    std::size_t count_ = 0;
};

} // namespace tolvane::server::table
