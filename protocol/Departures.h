// Players leaving and the server ending the game.
#pragma once

#include <QString>

class ProtocolForm;
namespace wire
{
struct Packet;
}

void OnDeparture(ProtocolForm& f, const wire::Packet& p);      // command 16
void OnPlayerQuit(ProtocolForm& f, const wire::Packet& p);     // command 21
void OnGameOverNotice(ProtocolForm& f, const wire::Packet& p); // command 22

// The game-over notice frmOtherExit with text, centred over the table and kept on top.
void ShowGameOver(ProtocolForm& f, const QString& text);

// How long the departure handlers hold the table before the notice; tests shorten it.
inline int DeparturePauseMs = 2000;
