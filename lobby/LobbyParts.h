// What the hall link keeps beside the table window: the launch fields, the link's record and the
// exit windows.
#pragma once

#include "lobby/Namespace.h"
#include "lobby/LaunchFields.h"
#include "lobby/LobbyLinkState.h"

namespace tolvane::lobby
{

class ExitWindow;
class OtherExitWindow;

struct LobbyParts {
    LaunchFields Launch;
    LobbyLinkState Link;           // the hall's window and our own answering window
    ExitWindow* frmExit = nullptr; // app creates both windows on the table window
    OtherExitWindow* frmOtherExit = nullptr;
};

} // namespace tolvane::lobby
