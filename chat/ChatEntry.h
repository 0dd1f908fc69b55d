// Typing and sending chat lines: the chat box, the whisper prefix, the send throttle and the
// chat window Talk.
#pragma once

#include "chat/Namespace.h"
#include "table/Forward.h"

#include <QString>
#include <cstdint>

namespace wire
{
struct Chat;
}

namespace tolvane::chat
{

struct ChatParts;

inline constexpr int KeyEnterChar = 13;
inline constexpr int KeyBackspaceChar = 8;
inline constexpr int ChatHistoryLimit = 100; // more lines than this: the history starts afresh

// What goes on the wire for a typed line.
struct ComposedChat {
    QString Text;
    std::uint8_t Target = 0; // offset 11: the whisper's target seat flag, 0 public
};

// A public line becomes nickname + "说道： " + text. A line holding the whisper prefix loses
// the prefix; with a target seat it goes out bare to that seat (the receivers name sender and
// target), without one (the target's seat is not known yet) as a public line in the prefix's
// own words: nickname + "对" + target + "说 ：" + text.
ComposedChat ComposeChatLine(const QString& text, const QString& prefix, std::uint8_t target,
                             const QString& ownNickname);

// A ChatSend message (19) from the own seat.
wire::Chat NewChatMessage(const TableForm& f);
// ComposeChat: composes text into the message (its first ChatMaxChars characters), ends the
// whisper, empties the chat box and queues it; an empty line queues nothing.
void ComposeChat(ChatParts& chat, TableForm& f, wire::Chat& message, const QString& text);

// A key in the chat box (character codes: Enter 13, Backspace 8). Enter sends at most one line
// per 800 ms; a second Enter within that time only tells the user "（发送消息太快！）".
void OnChatKey(ChatParts& chat, TableForm& f, int key);
// The chat box's text changed: a Backspace into the whisper prefix removes the whole prefix.
void OnChatChange(ChatParts& chat, TableForm& f);
// TimerChat: Enter may send again.
void OnChatTimer(ChatParts& chat, TableForm& f);
// A click on avatar Tou(position): whisper to that player.
void OnAvatarClick(ChatParts& chat, TableForm& f, int position);
// AnNiu(0): sends the box's line, without the throttle.
void SendChatButton(ChatParts& chat, TableForm& f);

// Lbchat and AnNiu(1): hides the chat window, or shows it over the lower table.
void ToggleTalkWindow(ChatParts& chat, TableForm& f);
// Alt then C on the table: the chat window comes up.
void ShowTalkWindow(ChatParts& chat, TableForm& f);
// A key in the chat window's list: Alt then C closes the window.
void OnTalkKey(ChatParts& chat, int qtKey);
// A key on the table: Alt then C opens the chat window; true when the key was used.
bool OnTableChatKey(ChatParts& chat, TableForm& f, int qtKey);

} // namespace tolvane::chat
