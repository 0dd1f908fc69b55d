// The server's answers to the login and to the reconnect login.
#pragma once

#include <QString>

class ProtocolForm;
namespace wire
{
struct Packet;
}

void OnLoginResult(ProtocolForm& f, const wire::Packet& p);     // command 18
void OnReconnectResult(ProtocolForm& f, const wire::Packet& p); // command 29
