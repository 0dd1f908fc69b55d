// Chat lines, whispers and voice phrases from the table.
#pragma once

#include "wire/HandlerStatus.h"

#include <QString>
#include <cstdint>

struct AudioParts;
struct ChatParts;
class TableForm;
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

wire::HandlerStatus OnChatMessage(ChatParts& chat, AudioParts& audio, TableForm& f,
                                  const wire::Packet& p); // command 19
