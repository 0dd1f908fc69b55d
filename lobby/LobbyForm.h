// The table window with the hall link's records and the exit windows.
#pragma once

#include "lobby/LaunchFields.h"
#include "lobby/LobbyLinkState.h"
#include "results/ResultsForm.h"

class ExitWindow;
class OtherExitWindow;

class LobbyForm : public ResultsForm
{
public:
    using ResultsForm::ResultsForm;

    LaunchFields Launch;
    LobbyLinkState Lobby; // the hall's window and our own answering window
    ExitWindow* frmExit = nullptr;
    OtherExitWindow* frmOtherExit = nullptr;
};
