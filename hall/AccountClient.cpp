/*
 * Wraps one PacketQuestion: ask hands it the encoded request, and of the packets that come back
 * only the first that decodes as an account answer closes the question and is re-emitted; failures
 * pass straight through.
 */
#include "hall/AccountClient.h"

namespace tolvane::hall
{

AccountClient::AccountClient(QObject* parent) : QObject(parent), question_(DeadlineMs)
{
    connect(&question_, &PacketQuestion::packet, this, [this](const wire::Packet& p) {
        // A packet that is not an account answer is ignored and leaves the question open until the
        // deadline.
        if (const std::optional<wire::AccountAnswer> answer = wire::DecodeAccountAnswer(p)) {
            question_.end();
            emit answered(*answer);
        }
    });
    connect(&question_, &PacketQuestion::failed, this, &AccountClient::failed);
}

bool AccountClient::ask(const QString& host, quint16 port, const wire::AccountRequest& request)
{
    if (question_.busy())
        return false;
    const std::optional<wire::Packet> packet = wire::EncodeAccountRequest(request);
    if (!packet)
        return false;
    return question_.ask(host, port, *packet);
}

} // namespace tolvane::hall
