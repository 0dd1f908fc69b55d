#include "server/table/JournaledHand.h"

#include "server/table/Namespace.h"
#include "wire/HandFile.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <functional>

namespace tolvane::server::table
{

namespace
{

constexpr quint32 JournalMagic = 0x544A4E4C; // "TJNL"
constexpr qint8 KindStart = 'S';
constexpr qint8 KindPlayed = 'P';
constexpr qint8 KindPassed = 'A';
constexpr qint8 KindHeld = 'H';
constexpr qint8 KindBack = 'B';
constexpr qint8 KindStoodIn = 'T';
// Limits the length a frame header may claim, so a damaged length is caught before the bounds
// check.
constexpr int MaxRecordBytes = 64 * 1024;

void PutLittle(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

quint32 GetLittle(std::span<const std::uint8_t> b, std::size_t at)
{
    return quint32(b[at]) | quint32(b[at + 1]) << 8 | quint32(b[at + 2]) << 16 |
           quint32(b[at + 3]) << 24;
}

// Frames a payload: its length and checksum first.
QByteArray Framed(const QByteArray& payload)
{
    QByteArray out;
    // The frame header is the payload length, then the CRC-32 of the payload, each 4 bytes
    // little-endian.
    PutLittle(out, quint32(payload.size()));
    PutLittle(out, wire::Crc32({reinterpret_cast<const std::uint8_t*>(payload.constData()),
                                std::size_t(payload.size())}));
    return out + payload;
}

// Every payload starts with the kind, the seat as one byte and the wall time; more appends the
// kind's own fields after them.
QByteArray Payload(qint8 kind, int seat, qint64 wallMs,
                   const std::function<void(QDataStream&)>& more = {})
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kind << qint8(seat) << wallMs;
    if (more)
        more(out);
    return Framed(payload);
}

// Fields are written at fixed widths and in a fixed order, which ReadProfile must follow exactly.
void WriteProfile(QDataStream& out, const PlayerProfile& p)
{
    out << p.account << p.nickname << p.avatar << qint32(p.sex) << p.region << qint64(p.scorePoints)
        << qint64(p.credit) << qint64(p.coins) << qint32(p.level) << p.title << qint32(p.logins)
        << qint32(p.drops) << qint32(p.wins) << qint32(p.losses) << p.bot;
}

void ReadProfile(QDataStream& in, PlayerProfile& p)
{
    // Reads into fixed-width temporaries that match WriteProfile's casts, then assigns them to the
    // profile.
    qint32 sex = 0, level = 0, logins = 0, drops = 0, wins = 0, losses = 0;
    qint64 score = 0, credit = 0, coins = 0;
    in >> p.account >> p.nickname >> p.avatar >> sex >> p.region >> score >> credit >> coins >>
        level >> p.title >> logins >> drops >> wins >> losses >> p.bot;
    p.sex = sex;
    p.scorePoints = score;
    p.credit = credit;
    p.coins = coins;
    p.level = level;
    p.logins = logins;
    p.drops = drops;
    p.wins = wins;
    p.losses = losses;
}

} // namespace

QByteArray JournaledHand::Start(const JournaledHand& hand, qint64 wallMs)
{
    // The leading seat goes in the seat field of the record; Read takes it back from there as the
    // leader.
    return Payload(KindStart, hand.leader, wallMs, [&hand](QDataStream& out) {
        out << JournalMagic << qint32(Version) << qint32(hand.table) << qint32(hand.handNumber)
            << hand.handId << quint32(hand.stake);
        for (const Seat& s : hand.seats) {
            WriteProfile(out, s.profile);
            // The token is stored in 16 bits and the dealt count in 8.
            out << quint16(s.token) << s.held << s.standIn << quint8(s.dealt.size());
            for (const rules::CardWord w : s.dealt)
                out << qint32(w);
        }
    });
}

QByteArray JournaledHand::Played(int seat, std::span<const int> ids, qint64 wallMs)
{
    return Payload(KindPlayed, seat, wallMs, [ids](QDataStream& out) {
        // The count is stored in 8 bits and each id in 16.
        out << quint8(ids.size());
        for (const int id : ids)
            out << qint16(id);
    });
}

QByteArray JournaledHand::Passed(int seat, qint64 wallMs)
{
    return Payload(KindPassed, seat, wallMs);
}

QByteArray JournaledHand::Held(int seat, qint64 wallMs)
{
    return Payload(KindHeld, seat, wallMs);
}

QByteArray JournaledHand::Back(int seat, qint64 wallMs)
{
    return Payload(KindBack, seat, wallMs);
}

QByteArray JournaledHand::StoodIn(int seat, qint64 wallMs)
{
    return Payload(KindStoodIn, seat, wallMs);
}

std::optional<JournaledHand> JournaledHand::Read(std::span<const std::uint8_t> bytes, QString* why)
{
    JournaledHand hand;
    bool started = false;
    std::size_t at = 0;
    int index = 0;
    // Each error names the index of the record that failed, counted from 0.
    const auto fail = [why, &index](const QString& what) {
        *why = QStringLiteral("record %1: %2").arg(index).arg(what);
        return std::nullopt;
    };
    // Trailing bytes too few for a full header are ignored.
    while (at + 8 <= bytes.size()) {
        const quint32 length = GetLittle(bytes, at);
        const quint32 crc = GetLittle(bytes, at + 4);
        if (length > MaxRecordBytes)
            return fail(QStringLiteral("length %1").arg(length));
        // A record cut off at the end stops the read without failing, and the records before it
        // are kept.
        if (at + 8 + length > bytes.size())
            break; // cut short by the crash
        const std::span<const std::uint8_t> payload = bytes.subspan(at + 8, length);
        // One checksum mismatch fails the whole read.
        if (wire::Crc32(payload) != crc)
            return fail(QStringLiteral("checksum"));
        at += 8 + length;

        QDataStream in(QByteArray::fromRawData(reinterpret_cast<const char*>(payload.data()),
                                               qsizetype(payload.size())));
        in.setVersion(QDataStream::Qt_6_0);
        qint8 kind = 0, seat = 0;
        qint64 wallMs = 0;
        in >> kind >> seat >> wallMs;
        if (seat < 0 || seat > 3)
            return fail(QStringLiteral("seat %1").arg(seat));
        if (!started && kind != KindStart)
            return fail(QStringLiteral("no start"));
        Seat& s = hand.seats[std::size_t(seat)];
        switch (kind) {
        case KindStart: {
            if (started)
                return fail(QStringLiteral("a second start"));
            quint32 magic = 0, stake = 0;
            qint32 version = 0, table = 0, number = 0;
            in >> magic >> version;
            if (magic != JournalMagic)
                return fail(QStringLiteral("not a hand journal"));
            if (version != Version)
                return fail(
                    QStringLiteral("version %1, this server reads %2").arg(version).arg(Version));
            in >> table >> number >> hand.handId >> stake;
            hand.table = table;
            hand.handNumber = number;
            hand.stake = stake;
            hand.leader = seat;
            QSet<QByteArray> accounts;
            // Seats are read in order 0..3. Each needs an account that is not empty and differs
            // from the others.
            for (Seat& each : hand.seats) {
                quint8 count = 0;
                ReadProfile(in, each.profile);
                in >> each.token >> each.held >> each.standIn >> count;
                for (int i = 0; i < count; ++i) {
                    qint32 w = 0;
                    in >> w;
                    each.dealt.push_back(w);
                }
                if (each.profile.account.isEmpty() || accounts.contains(each.profile.account))
                    return fail(QStringLiteral("seats' accounts"));
                accounts.insert(each.profile.account);
            }
            started = true;
            // Only Start, Played and Passed move turnStartedMs.
            hand.turnStartedMs = wallMs;
            break;
        }
        case KindPlayed: {
            quint8 count = 0;
            in >> count;
            Move m;
            m.seat = seat;
            for (int i = 0; i < count; ++i) {
                qint16 id = 0;
                in >> id;
                m.ids.push_back(id);
            }
            hand.moves.push_back(std::move(m));
            hand.turnStartedMs = wallMs;
            break;
        }
        case KindPassed:
            hand.moves.push_back({seat, true, {}});
            hand.turnStartedMs = wallMs;
            break;
        case KindHeld:
            s.held = true;
            // Records how many moves had been made when the seat was held.
            s.seen = int(hand.moves.size());
            break;
        case KindBack:
            s.held = false;
            break;
        case KindStoodIn:
            s.held = false;
            s.standIn = true;
            break;
        default:
            return fail(QStringLiteral("kind %1").arg(kind));
        }
        // Each payload must be read completely, with no error; leftover bytes count as malformed.
        if (in.status() != QDataStream::Ok || !in.atEnd())
            return fail(QStringLiteral("malformed"));
        hand.lastRecordMs = wallMs;
        // The bytes used up to the last whole record, so a record cut short at the end is not
        // counted.
        hand.length = qsizetype(at);
        ++index;
    }
    if (!started)
        return fail(QStringLiteral("no start"));
    return hand;
}

} // namespace tolvane::server::table
