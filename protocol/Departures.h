// Players leaving and the server ending the game.
#pragma once

#include "chat/Forward.h"
#include "lobby/Forward.h"
#include "protocol/Namespace.h"
#include "results/Forward.h"
#include "table/Forward.h"
#include "wire/HandlerStatus.h"

#include <QString>
#include <array>

namespace wire
{
struct Packet;
}

namespace tolvane::protocol
{

// What a departure shows: the seats emptied, the line, the board, the pause and the notice.
struct DepartureView {
    enum class Kind { Nothing, OwnRunAway, RunAway, CoinShortage } What = Kind::Nothing;
    std::array<bool, 4> Cleared{}; // positions whose panels empty
    QString SystemLine;
    QString Notice;
    bool HeroBoard = false; // a runaway outside hidden mode
    bool EndSpectating = false;
};
// What a player's quit shows: the panels emptied and the line, or the client ends (our own).
struct PlayerQuitView {
    bool OwnQuit = false;
    std::array<bool, 4> Cleared{};
    QString SystemLine; // the last departed player's line; empty: unchanged
};
// The game-over notice, after the hero board (outside hidden mode) and the pause.
struct GameOverView {
    QString Text;
    bool HeroBoard = false;
};

// The three handlers in their two steps: decided on the records, then shown.
wire::HandlerStatus DecideDeparture(TableState& t, PumpState& pump, const wire::Packet& p,
                                    DepartureView& view);
void ShowDeparture(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f,
                   const DepartureView& view);
wire::HandlerStatus DecidePlayerQuit(TableState& t, const wire::Packet& p, PlayerQuitView& view);
void ShowPlayerQuit(TableForm& f, const PlayerQuitView& view);
wire::HandlerStatus DecideGameOverNotice(TableState& t, PumpState& pump, const wire::Packet& p,
                                         GameOverView& view);
void ShowGameOverNotice(LobbyParts& lobby, ResultsParts& results, TableForm& f,
                        const GameOverView& view);

// The game-over notice frmOtherExit with text, centred over the table and kept on top.
void ShowGameOver(LobbyParts& lobby, TableForm& f, const QString& text);

// How long the departure handlers hold the table before the notice; tests shorten it.
inline int DeparturePauseMs = 2000;

} // namespace tolvane::protocol
