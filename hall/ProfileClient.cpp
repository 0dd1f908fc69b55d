/*
 * Asks for the account over a PacketQuestion and turns its answer into one signal. Player
 * information becomes answered, and a login result becomes refused. Either way the question is
 * ended first, so a handler can ask again.
 */
#include "hall/ProfileClient.h"

#include "hall/Namespace.h"
#include "wire/ServerMessages.h"
#include "wire/Text.h"
#include "wire/WatchMessages.h"

namespace tolvane::hall
{

ProfileClient::ProfileClient(QObject* parent) : QObject(parent), question_(DeadlineMs)
{
    connect(&question_, &PacketQuestion::packet, this, [this](const wire::Packet& p) {
        // Any other packet is ignored, which leaves the question open until a known answer arrives
        // or the deadline fails it.
        if (const std::optional<wire::PlayerInfo> info = wire::DecodePlayerInfo(p)) {
            question_.end();
            emit answered({info->nickname, info->coins, info->levelName});
        } else if (const std::optional<wire::LoginResult> result = wire::DecodeLoginResult(p)) {
            question_.end();
            emit refused(result->outcome);
        }
    });
    connect(&question_, &PacketQuestion::failed, this, &ProfileClient::failed);
}

bool ProfileClient::ask(const QString& host, quint16 port, const QString& account,
                        const QString& credential)
{
    return question_.askAs(host, port, account, credential,
                           [](const QByteArray& name, const QByteArray& secret) {
                               return wire::EncodeAccountQuestion({name, secret, 0});
                           });
}

} // namespace tolvane::hall
