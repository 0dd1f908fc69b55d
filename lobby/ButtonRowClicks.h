// What the buttons of the row AnNiu(0..8) do.
#pragma once

class LobbyForm;

// A click on AnNiu(k).
void AnNiuClick(LobbyForm& f, int k);
// AnNiu(2): ready for the next hand; queues the continue message at most once.
void ContinueClick(LobbyForm& f);
// AnNiu(4): the table goes to the task bar with its side windows.
void HideTable(LobbyForm& f);
// AnNiu(8): shows or hides the exit confirmation.
void ToggleExitWindow(LobbyForm& f);
