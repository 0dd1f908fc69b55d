// The user's ways out of the table: the exit confirmation, the notice that ends the stay, and
// the borderless window's own title-bar buttons.
#pragma once

#include "chat/Forward.h"
#include "lobby/Namespace.h"
#include "results/Forward.h"
#include "table/Forward.h"

#include <QString>

namespace tolvane::lobby
{

struct LobbyParts;

// The dialog-button pictures of frmExit and frmOtherExit, once the picture tables are built.
// (frmExit is shown and hidden by ToggleExitWindow, lobby/ButtonRowClicks.h.)
void LoadExitWindowPictures(LobbyParts& lobby, TableForm& f);
// frmExit's leave button: the leave notice when connected, the table reset, back to the hall.
void LeaveTable(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f);
// The leave notice through the send queue: once the pump has written it, the table steps back
// to the hall (minimised, the hall restored), or the client ends when the hall is gone.
void QueueLeave(LobbyParts& lobby, TableForm& f);
// Shows frmOtherExit with text, centred over the table and on top.
void ShowOtherExitNotice(LobbyParts& lobby, TableForm& f, const QString& text);
// Either button of frmOtherExit.
void AcknowledgeOtherExit(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f);

} // namespace tolvane::lobby
