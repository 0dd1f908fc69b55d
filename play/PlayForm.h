// The table window with the play's record and the illegal-play notice.
#pragma once

#include "lobby/LobbyForm.h"
#include "play/PlayState.h"

class IllegalPlayWindow;

class PlayForm : public LobbyForm
{
public:
    using LobbyForm::LobbyForm;

    PlayState Play;                      // hint list and voice-draw seed
    IllegalPlayWindow* ChuPai = nullptr; // created by ConnectPlayEvents
};
