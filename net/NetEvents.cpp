#include "app/EventWiring.h"
#include "app/MainForm.h"
#include "net/PacketQueue.h"

void ConnectNetEvents(MainForm& f)
{
    QObject::connect(f.Winsock1, &platform::Winsock::DataArrival, &f,
                     [&f](qint64 bytesTotal) { OnDataArrival(f, bytesTotal); });
}
