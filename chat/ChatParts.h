// What the chat keeps beside the table window: the entry's record and the chat and phrase windows.
#pragma once

#include "chat/Namespace.h"
#include "chat/ChatState.h"

namespace tolvane::chat
{

class TalkWindow;
class PhraseWindow;

struct ChatParts {
    ChatState State;
    TalkWindow* Talk = nullptr;    // the chat window; app creates it on the table window
    PhraseWindow* huifu = nullptr; // the phrase window
};

} // namespace tolvane::chat
