// A play coming back from the server inside a turn message, the own one included.
#pragma once

class MainForm;
namespace wire
{
struct Turn;
}

// Records the play as the one to beat and lays another seat's cards out at its place.
void ShowReceivedPlay(MainForm& f, const wire::Turn& m);
