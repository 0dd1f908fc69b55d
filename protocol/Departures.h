// Players leaving and the server ending the game.
#pragma once

#include "wire/HandlerStatus.h"

#include <QString>

struct ChatParts;
struct ResultsParts;
struct LobbyParts;
class TableForm;
namespace wire
{
struct Packet;
}

wire::HandlerStatus OnDeparture(LobbyParts& lobby, ResultsParts& results, ChatParts& chat,
                                TableForm& f, const wire::Packet& p);  // command 16
wire::HandlerStatus OnPlayerQuit(TableForm& f, const wire::Packet& p); // command 21
wire::HandlerStatus OnGameOverNotice(LobbyParts& lobby, ResultsParts& results, TableForm& f,
                                     const wire::Packet& p); // command 22

// The game-over notice frmOtherExit with text, centred over the table and kept on top.
void ShowGameOver(LobbyParts& lobby, TableForm& f, const QString& text);

// How long the departure handlers hold the table before the notice; tests shorten it.
inline int DeparturePauseMs = 2000;
