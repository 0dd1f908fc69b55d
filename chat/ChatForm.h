// The table window with the chat's record and windows.
#pragma once

#include "chat/ChatState.h"
#include "table/TableForm.h"

class TalkWindow;
class PhraseWindow;

class ChatForm : public TableForm
{
public:
    using TableForm::TableForm;

    ChatState ChatData;
    TalkWindow* Talk = nullptr;
    PhraseWindow* huifu = nullptr;
};
