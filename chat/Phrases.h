// The phrase window huifu: ready-made lines sent with a double click, and voice phrases that
// every other client speaks in the sender's voice.
#pragma once

#include "audio/Forward.h"
#include "chat/Namespace.h"
#include "table/Forward.h"

#include <QString>
#include <QStringList>

namespace tolvane::chat
{

struct ChatParts;

inline constexpr int MaxChatPhrases = 200; // a larger "num" in chat.txt is read as this many

// The phrases of an INI file's section "chat": keys "1".."num" in order ("num" not a number: 0).
QStringList ReadChatPhrases(const QString& path);

// The window's load step, once: the text phrases from "chat.txt" beside the program and the
// voice phrases.
void LoadPhraseWindow(ChatParts& chat);
// imgword1 (which 1, text phrases) and imgword2 (which 2, voice phrases): open the window on
// that list, switch to it, or close the window when it already shows it.
void TogglePhraseWindow(ChatParts& chat, TableForm& f, int which);

// A double click in List1 / List2.
void OnTextPhraseDoubleClick(ChatParts& chat, AudioParts& audio, TableForm& f);
void OnVoicePhraseDoubleClick(ChatParts& chat, AudioParts& audio, TableForm& f);
// Sends phrase text as a line (to the whisper target while the chat box holds the prefix); a
// number below 8 also makes every other client speak it, and it is spoken here at once.
void SendPhrase(ChatParts& chat, AudioParts& audio, TableForm& f, const QString& text,
                int voiceNumber = 0);

} // namespace tolvane::chat
