#include "app/EventWiring.h"
#include "app/MainForm.h"
#include "net/KeepAlive.h"
#include "net/PacketQueue.h"

// Wires Winsock1's data arrival and close, and the keep-alive timer, to their handlers. f is the
// context object, so the connections end with f.
void ConnectNetEvents(MainForm& f)
{
    QObject::connect(f.Winsock1, &platform::Winsock::DataArrival, &f,
                     [&f](qint64 bytesTotal) { OnDataArrival(f, bytesTotal); });
    QObject::connect(f.Winsock1, &platform::Winsock::Closed, &f, [&f] { OnSocketClosed(f); });
    QObject::connect(f.TimerKeepAlive, &QTimer::timeout, &f, [&f] { KeepAliveTick(f); });
}
