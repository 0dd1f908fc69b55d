// Chat lines, whispers and voice phrases from the table.
#pragma once

#include "audio/Forward.h"
#include "chat/Namespace.h"
#include "table/Forward.h"
#include "wire/HandlerStatus.h"

#include <QString>
#include <cstdint>

namespace wire
{
struct Packet;
}

namespace tolvane::chat
{

struct ChatParts;

inline constexpr int ChatTickerColumns = 45; // columns of a row of the two-line ticker
inline constexpr int ChatBlinkChanges = 8;

// The line a ChatMessage shows before filtering: a whisper is sender + "对" + target +
// "说道： " + text; the user is named "你" in the sender and target places of a whisper and at
// the head of the own public line, never inside what was said.
QString ReceivedChatLine(const TableState& t, std::uint8_t senderFlag, std::uint8_t targetFlag,
                         const QString& text);

// What a received chat line shows: the line (filtered) in the chat window and the ticker, and the
// sender's voice phrase, if any.
struct ChatLineView {
    QString Line;
    int VoicePosition = -1; // the sender whose phrase is spoken; -1 none
    std::uint8_t VoiceLetter = 0;
    std::uint8_t VoiceNumber = 0;
    bool System = false; // a line of the server's: the ticker gives it both its rows
};

// ChatMessage (19) in its two steps: the line and the chat button's blink decided on the records,
// then shown.
wire::HandlerStatus DecideChatMessage(const TableState& t, PumpState& pump, const wire::Packet& p,
                                      ChatLineView& view);
void ShowChatLine(ChatParts& chat, AudioParts& audio, TableForm& f, const ChatLineView& view);

} // namespace tolvane::chat
