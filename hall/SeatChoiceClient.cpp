/*
 * Sends the seat choice over a PacketQuestion and reports the first login result that comes back
 * as answered, ending the question before emitting it. Any other packet is skipped while the
 * deadline keeps running.
 */
#include "hall/SeatChoiceClient.h"

#include "hall/Namespace.h"
#include "wire/ServerMessages.h"
#include "wire/Text.h"
#include "wire/WatchMessages.h"

namespace tolvane::hall
{

SeatChoiceClient::SeatChoiceClient(QObject* parent) : QObject(parent), question_(DeadlineMs)
{
    connect(&question_, &PacketQuestion::packet, this, [this](const wire::Packet& p) {
        if (const std::optional<wire::LoginResult> result = wire::DecodeLoginResult(p)) {
            question_.end();
            emit answered(result->outcome);
        }
    });
    connect(&question_, &PacketQuestion::failed, this, &SeatChoiceClient::failed);
}

bool SeatChoiceClient::ask(const QString& host, quint16 port, const QString& account,
                           const QString& credential, quint32 table)
{
    // askAs converts the account and credential first; when either cannot be converted the encoder
    // is never called and ask returns false.
    return question_.askAs(host, port, account, credential,
                           [table](const QByteArray& name, const QByteArray& secret) {
                               return wire::EncodeSeatChoice({name, secret, table});
                           });
}

} // namespace tolvane::hall
