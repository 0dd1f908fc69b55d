// How many connections the server holds, in total and per remote address.
#pragma once

#include "server/session/Namespace.h"

#include <QHash>
#include <QHostAddress>

namespace tolvane::server::session
{

class ConnectionLimits
{
public:
    ConnectionLimits(int total, int perAddress) : total_(total), perAddress_(perAddress) {}
    // New limits apply to the next admission; nobody held is let go.
    void setLimits(int total, int perAddress)
    {
        total_ = total;
        perAddress_ = perAddress;
    }

    // Counts the connection in when both limits allow it.
    bool admit(const QHostAddress& address);
    void release(const QHostAddress& address);
    int total() const { return count_; }
    int from(const QHostAddress& address) const;

private:
    static QString keyOf(const QHostAddress& address);

    int total_;
    int perAddress_;
    int count_ = 0;
    QHash<QString, int> perAddressCount_;
};

} // namespace tolvane::server::session
