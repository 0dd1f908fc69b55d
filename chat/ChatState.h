// State of the chat entry: the send throttle and the whisper being typed.
#pragma once

#include "chat/Namespace.h"

#include <QString>
#include <cstdint>

namespace tolvane::chat
{

struct ChatState {
    bool ChatAllowed = true;        // Enter may send now; the throttle clears it for 800 ms
    QString WhisperPrefix;          // "你对" + nickname + "说 ：" while a whisper is typed
    std::uint8_t WhisperTarget = 0; // seat flag of the whisper's target; 0 none
    QString TextBeforeWhisper;  // the box text when the avatar was clicked, without an old prefix
    QString SavedChatText;      // the box text as it was when Backspace was pressed
    bool PrefixBroken = false;  // that Backspace reached into the prefix
    bool TableAltLatch = false; // Alt pressed on the table: C next opens the chat window
    bool TalkAltLatch = false;  // Alt pressed in the chat window's list: C next closes it
    bool PhrasesLoaded = false; // the phrase window read "chat.txt" once
};

} // namespace tolvane::chat
