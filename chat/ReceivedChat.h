// Chat lines, whispers and voice phrases from the table.
#pragma once

#include <QString>
#include <cstdint>

class ChatForm;
namespace wire
{
struct Packet;
}
struct TableState;

inline constexpr int ChatTickerColumns = 45; // characters of a line the two-line ticker shows
inline constexpr int ChatBlinkChanges = 8;

// The line a ChatMessage shows before filtering: a whisper is sender + "对" + target +
// "说道： " + text; the user is named "你" in the sender and target places of a whisper and at
// the head of the own public line, never inside what was said.
QString ReceivedChatLine(const TableState& t, std::uint8_t senderFlag, std::uint8_t targetFlag,
                         const QString& text);

void OnChatMessage(ChatForm& f, const wire::Packet& p); // command 19
