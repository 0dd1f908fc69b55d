// The table window with the chat's record and windows.
#pragma once

#include "audio/AudioForm.h"
#include "chat/ChatState.h"

class TalkWindow;
class PhraseWindow;

class ChatForm : public AudioForm
{
public:
    using AudioForm::AudioForm;

    ChatState ChatData;
    TalkWindow* Talk = nullptr;
    PhraseWindow* huifu = nullptr;
};
