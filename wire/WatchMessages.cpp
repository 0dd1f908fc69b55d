/*
 * Builds the watch, seat-choice and account-question packets from an ordinary login, then rewrites
 * its command code and table field. They are decoded the reverse way: the packet is copied, its
 * code is set back to CmdWatchLogin, and DecodeWatchLogin reads it. The table list is split across
 * packets of up to TableListPerPacket entries, and each packet states whether it ends the answer.
 */
#include "wire/WatchMessages.h"

#include "wire/RawText.h"
#include "wire/Text.h"

#include <algorithm>

namespace wire
{

std::optional<Packet> EncodeWatchLogin(const WatchLogin& m)
{
    // When EncodeLogin gives nothing, nothing is returned and no table is written.
    std::optional<Packet> p = EncodeLogin({m.account, m.credential, false, {}});
    if (p)
        MakeWatchLogin(*p, m.table);
    return p;
}

std::optional<WatchLogin> DecodeWatchLogin(const Packet& p)
{
    if (p.CommandCode() != CmdWatchLogin)
        return std::nullopt;
    WatchLogin m;
    m.account = RawText(p, AccountOffset, AccountWidth);
    // The credential is read as raw bytes from its offset up to the session token, and stops at
    // its first zero.
    m.credential = RawText(p, CredentialOffset, TokenOffset - CredentialOffset);
    m.table = p.U32(WatchTableOffset);
    return m;
}

std::optional<Packet> EncodeSeatChoice(const WatchLogin& m)
{
    std::optional<Packet> p = EncodeWatchLogin(m);
    if (p)
        p->SetCommandCode(CmdSeatChoice);
    return p;
}

std::optional<WatchLogin> DecodeSeatChoice(const Packet& p)
{
    if (p.CommandCode() != CmdSeatChoice)
        return std::nullopt;
    // Working on a copy leaves the caller's packet with its own command code.
    Packet copy = p;
    copy.SetCommandCode(CmdWatchLogin);
    return DecodeWatchLogin(copy);
}

std::optional<Packet> EncodeAccountQuestion(const WatchLogin& m)
{
    WatchLogin question = m;
    // The question always carries table 0 in 8..11, whatever the caller set.
    question.table = 0;
    std::optional<Packet> p = EncodeWatchLogin(question);
    if (p)
        p->SetCommandCode(CmdAccountQuestion);
    return p;
}

std::optional<WatchLogin> DecodeAccountQuestion(const Packet& p)
{
    if (p.CommandCode() != CmdAccountQuestion)
        return std::nullopt;
    Packet copy = p;
    copy.SetCommandCode(CmdWatchLogin);
    return DecodeWatchLogin(copy);
}

void MakeWatchLogin(Packet& login, std::uint32_t table)
{
    login.SetCommandCode(CmdWatchLogin);
    login.SetU32(WatchTableOffset, table);
}

Packet EncodeTableListRequest()
{
    Packet p;
    p.SetCommandCode(CmdTableListRequest);
    return p;
}

bool IsPlainHost(const QString& host)
{
    // The size must stay below TableListHostBytes, so a host has at most 47 characters and a zero
    // still fits its field. The 128 bound limits letters and digits to ASCII.
    return !host.isEmpty() && host.size() < qsizetype(TableListHostBytes) &&
           std::all_of(host.begin(), host.end(), [](QChar c) {
               return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' ||
                      c == u':' || c == u'_';
           });
}

std::vector<Packet> EncodeTableList(const std::vector<TableListEntry>& entries)
{
    std::vector<Packet> out;
    std::size_t at = 0;
    // The do-while gives an empty list one packet with count 0 and the last flag set. Nine entries
    // become packets of 4, 4 and 1, and only the third is marked last.
    do {
        Packet p;
        p.SetCommandCode(CmdTableList);
        const std::size_t n = std::min<std::size_t>(TableListPerPacket, entries.size() - at);
        p.SetU8(4, std::uint8_t(n));
        for (std::size_t i = 0; i < n; ++i) {
            const TableListEntry& e = entries[at + i];
            const std::size_t o = TableListEntryOffset + i * TableListEntryBytes;
            p.SetU32(o, e.table);
            p.SetU8(o + 4, e.seatsTaken);
            p.SetU8(o + 5, e.people);
            p.SetU8(o + 6, e.watchers);
            p.SetU8(o + 7, e.acceptsWatchers ? 1 : 0);
            p.SetU8(o + 8, e.playing ? 1 : 0);
            p.SetU16(o + 10, e.port);
            // Addresses are ASCII; anything else or too long is left out rather than cut.
            if (std::size_t(e.host.size()) < TableListHostBytes &&
                std::all_of(e.host.begin(), e.host.end(),
                            [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; }))
                WriteSingleByteText(p, o + 12, TableListHostBytes, e.host.toLatin1());
        }
        at += n;
        p.SetU8(5, at >= entries.size() ? 1 : 0);
        out.push_back(p);
    } while (at < entries.size());
    return out;
}

std::optional<TableListPart> DecodeTableList(const Packet& p)
{
    // Refusing counts above 4 keeps every entry inside 16 + 4 * 60 = 256, short of the session
    // token at 260.
    if (p.CommandCode() != CmdTableList || p.U8(4) > TableListPerPacket)
        return std::nullopt;
    TableListPart part;
    part.last = p.U8(5) == 1;
    for (int i = 0; i < p.U8(4); ++i) {
        const std::size_t o = TableListEntryOffset + std::size_t(i) * TableListEntryBytes;
        TableListEntry e;
        e.table = p.U32(o);
        e.seatsTaken = p.U8(o + 4);
        e.people = p.U8(o + 5);
        e.watchers = p.U8(o + 6);
        // Only a byte of exactly 1 counts as true, and any other value reads as false.
        e.acceptsWatchers = p.U8(o + 7) == 1;
        e.playing = p.U8(o + 8) == 1;
        e.port = p.U16(o + 10);
        e.host = QString::fromLatin1(RawText(p, o + 12, TableListHostBytes));
        part.entries.push_back(e);
    }
    return part;
}

} // namespace wire
