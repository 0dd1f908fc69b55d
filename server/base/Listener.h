// The listening socket, handing over each accepted connection as a bare descriptor: the
// connections are read through the server's poller, never through a QTcpSocket.
#pragma once

#include "server/base/Namespace.h"

#include <QTcpServer>

namespace tolvane::server::base
{

class Listener : public QTcpServer
{
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

signals:
    // The receiver owns fd (blocking, as accept() left it).
    void accepted(int fd);

protected:
    void incomingConnection(qintptr fd) override { emit accepted(int(fd)); }
};

} // namespace tolvane::server::base
