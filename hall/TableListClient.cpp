/*
 * Gathers one server's table list through PacketQuestion. ask clears the list and the packet
 * count, then sends the encoded request. onPacket appends each decoded table-list part until the
 * part marked last ends the question with listed. Packets of other commands are skipped, and an
 * undecodable part or the 257th part ends the question with failed. Failures of the question
 * itself pass straight through as failed.
 */
#include "hall/TableListClient.h"

#include "hall/Namespace.h"

namespace tolvane::hall
{

TableListClient::TableListClient(QObject* parent) : QObject(parent), question_(DeadlineMs)
{
    connect(&question_, &PacketQuestion::packet, this, &TableListClient::onPacket);
    connect(&question_, &PacketQuestion::failed, this, &TableListClient::failed);
}

bool TableListClient::ask(const QString& host, quint16 port)
{
    if (question_.busy())
        return false;
    tables_.clear();
    packets_ = 0;
    const wire::Packet request = wire::EncodeTableListRequest();
    return question_.ask(
        host, port,
        QByteArray(reinterpret_cast<const char*>(request.data()), qsizetype(request.size())));
}

void TableListClient::onPacket(const wire::Packet& p)
{
    if (p.CommandCode() != wire::CmdTableList)
        return; // not ours to read
    const std::optional<wire::TableListPart> part = wire::DecodeTableList(p);
    if (!part || ++packets_ > MaxPackets) {
        question_.end();
        emit failed(QStringLiteral("a malformed table list"));
        return;
    }
    tables_.insert(tables_.end(), part->entries.begin(), part->entries.end());
    if (part->last) {
        question_.end();
        emit listed(tables_);
    }
}

} // namespace tolvane::hall
