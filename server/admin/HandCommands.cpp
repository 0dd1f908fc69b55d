// hands and export-hand: the finished hands the servers keep for replays.
#include "server/admin/AdminArguments.h"
#include "server/admin/AdminContext.h"
#include "server/admin/AdminTable.h"
#include "server/admin/Namespace.h"
#include "wire/Commands.h"
#include "wire/HandFile.h"
#include "wire/ServerMessages.h"

#include <QDateTime>

namespace tolvane::server::admin
{

namespace
{

QString Time(std::int64_t ms)
{
    return AdminContext::Time(ms);
}

// The points each seat won or lost, in seat order ("+12 -4 -4 -4"), from the results the hand
// file recorded; "?" for a seat without one.
QString Results(const QByteArray& data)
{
    // A hand file that does not decode gives damaged for the whole column instead of values per
    // seat.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    const wire::HandFileRead read = wire::DecodeHandFile({bytes, std::size_t(data.size())});
    if (!read.ok)
        return QStringLiteral("damaged");
    // All four seats start as ? and keep it unless a hand result names them.
    QStringList seats(4, QStringLiteral("?"));
    for (const wire::HandFilePacket& p : read.hand.packets) {
        // Only packets with the hand-result command code are decoded; any other packet, or one
        // that fails to decode, is skipped.
        const std::optional<wire::HandResult> r = p.packet.CommandCode() == wire::CmdHandResult
                                                      ? wire::DecodeHandResult(p.packet)
                                                      : std::nullopt;
        if (!r)
            continue;
        for (int seat = 0; seat < 4; ++seat) {
            // seatFlag holds one bit per seat, so a flag of 4 equals 1 << 2 and fills the third
            // column. Outcome 1 prints +deltaSize, outcome 2 prints -deltaSize, and any other
            // outcome prints 0; a later result for the same seat replaces an earlier one.
            if (r->seatFlag == (1 << seat))
                seats[seat] = r->outcome == 1   ? QStringLiteral("+%1").arg(r->deltaSize)
                              : r->outcome == 2 ? QStringLiteral("-%1").arg(r->deltaSize)
                                                : QStringLiteral("0");
        }
    }
    return seats.join(u' ');
}

AdminStatus Hands(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("ACCOUNT")}, {QStringLiteral("limit")}, {}, &why))
        return context.badUse(why);
    // Twenty hands are listed unless --limit gives a number from 1 to 10000.
    long long limit = 20;
    if (args.has(QStringLiteral("limit"))) {
        const std::optional<long long> n = args.number(QStringLiteral("limit"), 1, 10000, &why);
        if (!n)
            return context.badUse(why);
        limit = *n;
    }
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    const std::optional<std::vector<HandReplayRecord>> hands =
        storage->handReplays(args.at(0).toLatin1(), int(limit), &why);
    if (!hands)
        return context.refuse(why);
    // One line per hand under a header, its id first, so that a script can take the first word.
    AdminTable table({QStringLiteral("id"), QStringLiteral("started"), QStringLiteral("server"),
                      QStringLiteral("seat_1"), QStringLiteral("seat_2"), QStringLiteral("seat_3"),
                      QStringLiteral("seat_4"), QStringLiteral("results")});
    for (const HandReplayRecord& h : *hands) {
        QVariantList row{qint64(h.id), Time(h.atMs), h.serverId};
        // Each account of the hand fills one seat column, in record order.
        for (const QByteArray& a : h.accounts)
            row << QString::fromLatin1(a);
        // The listing leaves the files out: only the hands shown are read whole.
        bool failed = false;
        const std::optional<HandReplayRecord> whole = storage->handReplay(h.id, &failed, &why);
        // failed separates a storage error, which stops the whole listing, from a hand that is no
        // longer kept, whose results column shows ?.
        if (failed)
            return context.refuse(why);
        row << (whole ? Results(whole->data) : QStringLiteral("?"));
        table.add(std::move(row));
    }
    context.print(table);
    return AdminStatus::Done;
}

AdminStatus ExportHand(AdminContext& context, const QStringList& arguments)
{
    AdminArguments args;
    QString why;
    if (!args.parse(arguments, {QStringLiteral("ID"), QStringLiteral("FILE")}, {}, {}, &why))
        return context.badUse(why);
    bool ok = false;
    // toLongLong rejects text that is not a number, so abc, 0 and -3 all get the same usage error.
    const qlonglong id = args.at(0).toLongLong(&ok);
    if (!ok || id <= 0)
        return context.badUse(QStringLiteral("a hand id is a whole number above 0"));
    Storage* storage = context.storage();
    if (!storage)
        return AdminStatus::Refused;
    bool failed = false;
    const std::optional<HandReplayRecord> hand = storage->handReplay(id, &failed, &why);
    if (!hand)
        return context.refuse(failed ? why : QStringLiteral("no kept hand %1").arg(id));
    // What is written is checked as a replay will read it.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(hand->data.constData());
    const wire::HandFileRead read = wire::DecodeHandFile({bytes, std::size_t(hand->data.size())});
    if (!read.ok)
        return context.refuse(QStringLiteral("kept hand %1 is damaged: %2")
                                  .arg(id)
                                  .arg(QString::fromStdString(read.error)));
    std::string error;
    // The decoded hand is written through SaveHandFile rather than as the stored bytes, so the
    // file takes the form that the hand-file code writes.
    if (!wire::SaveHandFile(args.at(1).toStdString(), read.hand, error))
        return context.refuse(QString::fromStdString(error));
    // The audit follows the write, so an export that failed leaves no audit row.
    if (!context.audit(QStringLiteral("export-hand"), {},
                       QStringLiteral("hand %1 to %2").arg(id).arg(args.at(1))))
        return AdminStatus::Refused;
    context.report(QStringLiteral("hand %1 written to %2").arg(id).arg(args.at(1)),
                   {{QStringLiteral("action"), QStringLiteral("export-hand")},
                    {QStringLiteral("id"), qint64(id)},
                    {QStringLiteral("file"), args.at(1)}});
    return AdminStatus::Done;
}

const AdminRegistration HandCommandsRegistered{
    {QStringLiteral("hands"), QStringLiteral("ACCOUNT [--limit N]"),
     QStringLiteral(
         "the account's kept hands, newest first, under a header, each line starting "
         "with its id and ending with the points each seat won or lost (--limit, default 20)"),
     Hands},
    {QStringLiteral("export-hand"), QStringLiteral("ID FILE"),
     QStringLiteral("write a kept hand to a hand file for tolvane-replay"), ExportHand},
};

} // namespace

} // namespace tolvane::server::admin
