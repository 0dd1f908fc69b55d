// The server's answers to the login and to the reconnect login.
#pragma once

#include <QString>

class MainForm;
namespace wire
{
struct Packet;
}

void OnLoginResult(MainForm& f, const wire::Packet& p);     // command 18
void OnReconnectResult(MainForm& f, const wire::Packet& p); // command 29
