/*
 * Handles the table's chat box. Enter or the send button turns the box's text into a ChatSend
 * message through ComposeChatLine and queues it on the transport. A click on an avatar starts a
 * whisper by putting a prefix at the front of the box. ChatState carries the whisper between
 * handlers: OnChatKey notes a Backspace that reaches into the prefix, and OnChatChange, run after
 * the edit, drops the prefix and ends the whisper. TimerChat throttles Enter, and an Alt-then-C
 * latch opens or closes the Talk window.
 */
#include "chat/ChatEntry.h"

#include "chat/ChatParts.h"
#include "chat/Namespace.h"
#include "chat/TalkWindow.h"
#include "net/PacketTransport.h"
#include "platform/WindowOps.h"
#include "table/SidePlaces.h"
#include "table/TableForm.h"
#include "wire/ClientMessages.h"

#include <QKeyEvent>
#include <cmath>

namespace tolvane::chat
{

namespace
{

const QString TooFast = QStringLiteral("（发送消息太快！）");

QString WhisperPrefixFor(const QString& nickname)
{
    return QStringLiteral("你对") + nickname + QStringLiteral("说 ：");
}

// Nothing worth sending: an empty line, blanks, or the bare whisper prefix.
bool NothingToSend(const QString& text, const QString& prefix)
{
    // Blank text trims to "", which equals an empty prefix, so blanks count as nothing when no
    // whisper is typed.
    return text.isEmpty() || text.trimmed() == prefix;
}

void EndWhisper(ChatState& c)
{
    c.WhisperPrefix.clear();
    c.WhisperTarget = 0;
    c.TextBeforeWhisper.clear();
}

void TrimHistory(ChatParts& chat)
{
    // Past the limit the whole list is cleared at once rather than shortened; the check runs on
    // every chat key.
    if (chat.Talk->Text1->ListCount() > ChatHistoryLimit)
        chat.Talk->Text1->Clear();
}

// Talk's load step, once: its first place and its translucency.
void LoadTalkWindow(ChatParts& chat, TableForm& f)
{
    // The "loaded" property keeps later showings from resizing the window again.
    if (chat.Talk->property("loaded").toBool())
        return;
    chat.Talk->setProperty("loaded", true);
    chat.Talk->resize(ChatPlaceWidth(f, chat.Talk->width()), chat.Talk->height());
    platform::SetOpacityOnNt5(chat.Talk, 200);
}

} // namespace

ComposedChat ComposeChatLine(const QString& text, const QString& prefix, std::uint8_t target,
                             const QString& ownNickname)
{
    // An empty prefix would match at 0 in indexOf, so it is treated as absent.
    const qsizetype at = prefix.isEmpty() ? -1 : text.indexOf(prefix);
    if (at < 0)
        return {ownNickname + QStringLiteral("说道： ") + text, 0};
    QString rest = text;
    rest.remove(at, prefix.size());
    if (target == 0)
        return {ownNickname + prefix.mid(1) + rest, 0};
    return {rest, target};
}

// ChatSend (19): 6 own seat flag; 9 = 1 for a voice phrase; 11 whisper target or 0; 13 voice
// letter; 15 voice phrase number; 16.. the text (GBK, at most 100 characters; ComposeChat puts it
// in the record).
wire::Chat NewChatMessage(const TableForm& f)
{
    wire::Chat message;
    message.seatFlag = f.Table.Seats[0].SeatFlag;
    return message;
}

void ComposeChat(ChatParts& chat, TableForm& f, wire::Chat& message, const QString& text)
{
    ChatState& c = chat.State;
    const ComposedChat line =
        ComposeChatLine(text, c.WhisperPrefix, c.WhisperTarget, f.Table.Profiles[0].Nickname);
    message.target = line.Target;
    // The text is clipped before the emptiness test, so an empty composed line sends nothing.
    message.text = line.Text.left(wire::ChatMaxChars);
    // Only the prefix is cleared here. A leftover WhisperTarget has no effect afterwards, because
    // ComposeChatLine returns target 0 whenever the prefix is empty.
    c.WhisperPrefix.clear();
    f.Chat->SetText(QString());
    // A line with nothing in it is not sent.
    if (message.text.isEmpty())
        return;
    f.Transport.Queue(wire::EncodeChat(message));
}

void OnChatKey(ChatParts& chat, TableForm& f, int key)
{
    ChatState& c = chat.State;
    TrimHistory(chat);
    if (key == KeyEnterChar && !f.Table.SpectatorMode) {
        if (c.ChatAllowed) {
            // The throttle starts even when the line turns out empty, so a blank Enter still uses
            // up the 800 ms slot.
            c.ChatAllowed = false;
            f.TimerChat->start();
            const QString text = f.Chat->Text();
            if (!NothingToSend(text, c.WhisperPrefix)) {
                wire::Chat message = NewChatMessage(f);
                ComposeChat(chat, f, message, text);
            }
        } else if (!f.Chat->Text().isEmpty()) {
            platform::ListBoxControl* history = chat.Talk->Text1;
            history->AddItem(TooFast);
            f.Chat->SetText(QString());
            history->SetTopIndex(history->ListCount() - 1);
        }
    }
    if (!c.WhisperPrefix.isEmpty() && key == KeyBackspaceChar) {
        const QString text = f.Chat->Text();
        c.SavedChatText = text;
        // Broken when the character the key deletes (or the selection) reaches into the prefix.
        const qsizetype at = text.indexOf(c.WhisperPrefix);
        if (at >= 0) {
            // Without a selection, Backspace deletes the character before the caret: a caret at 7
            // gives the range [6, 7). With the prefix at 0 and 7 long, 6 < 7 and 7 > 0 flag it; a
            // caret at 8 gives from = 7, which is not < 7.
            qsizetype from = f.Chat->SelStart() - 1;
            qsizetype to = from + 1;
            if (f.Chat->hasSelectedText()) {
                from = f.Chat->selectionStart();
                to = from + f.Chat->selectedText().size();
            }
            if (from >= 0 && from < at + c.WhisperPrefix.size() && to > at)
                c.PrefixBroken = true;
        }
    }
}

void OnChatChange(ChatParts& chat, TableForm& f)
{
    ChatState& c = chat.State;
    if (!c.PrefixBroken)
        return;
    // The flag is cleared first, so any later Change does nothing until another Backspace sets it.
    c.PrefixBroken = false;
    // The handler starts from the text as it was before the Backspace, so only the prefix goes and
    // the user's own text stays whole.
    QString kept = c.SavedChatText;
    const qsizetype at = c.WhisperPrefix.isEmpty() ? -1 : kept.indexOf(c.WhisperPrefix);
    if (at >= 0)
        kept.remove(at, c.WhisperPrefix.size());
    EndWhisper(c);
    f.Chat->SetText(kept);
    f.Chat->SetSelStart(int(kept.size()));
}

void OnChatTimer(ChatParts& chat, TableForm& f)
{
    f.TimerChat->stop();
    chat.State.ChatAllowed = true;
}

void OnAvatarClick(ChatParts& chat, TableForm& f, int position)
{
    // Position 0 is the own seat, and an empty nickname marks an empty seat.
    if (!f.Table.SeatedActive || position < 1 || position >= SeatCount)
        return;
    const QString& nickname = f.Table.Profiles[std::size_t(position)].Nickname;
    if (nickname.isEmpty())
        return;
    ChatState& c = chat.State;
    c.TextBeforeWhisper = f.Chat->Text();
    c.WhisperTarget = f.Table.Seats[std::size_t(position)].SeatFlag;
    // The old prefix is taken out before the new one is put in front, so changing the whisper's
    // target never stacks prefixes.
    if (!c.WhisperPrefix.isEmpty()) {
        const qsizetype at = c.TextBeforeWhisper.indexOf(c.WhisperPrefix);
        if (at >= 0)
            c.TextBeforeWhisper.remove(at, c.WhisperPrefix.size());
    }
    c.WhisperPrefix = WhisperPrefixFor(nickname);
    f.Chat->SetText(c.WhisperPrefix + c.TextBeforeWhisper);
    f.Chat->SetSelStart(int(f.Chat->Text().size()));
    f.Chat->setFocus();
}

void SendChatButton(ChatParts& chat, TableForm& f)
{
    // A spectator's box is left untouched.
    if (f.Table.SpectatorMode)
        return;
    const QString text = f.Chat->Text();
    // Unlike Enter, the box is cleared before the check, so a bare prefix is wiped as well.
    f.Chat->SetText(QString());
    if (NothingToSend(text, chat.State.WhisperPrefix))
        return;
    wire::Chat message = NewChatMessage(f);
    ComposeChat(chat, f, message, text);
}

void ShowTalkWindow(ChatParts& chat, TableForm& f)
{
    LoadTalkWindow(chat, f);
    platform::SetTopmost(chat.Talk, true);
    chat.Talk->move(ChatPlace(f, chat.Talk->size()));
    chat.Talk->show();
    chat.Talk->raise();
}

void ToggleTalkWindow(ChatParts& chat, TableForm& f)
{
    if (chat.Talk->isVisible())
        chat.Talk->hide();
    else
        ShowTalkWindow(chat, f);
}

void OnTalkKey(ChatParts& chat, int qtKey)
{
    ChatState& c = chat.State;
    // Any key other than Alt or C clears the latch, so only Alt directly followed by C closes the
    // window.
    if (qtKey == Qt::Key_Alt) {
        c.TalkAltLatch = true;
    } else if (qtKey == Qt::Key_C && c.TalkAltLatch) {
        c.TalkAltLatch = false;
        chat.Talk->hide();
    } else {
        c.TalkAltLatch = false;
    }
}

bool OnTableChatKey(ChatParts& chat, TableForm& f, int qtKey)
{
    ChatState& c = chat.State;
    if (qtKey == Qt::Key_Alt) {
        c.TableAltLatch = true;
        // Returning false lets the Alt press go on to the other handlers.
        return false;
    }
    const bool open = qtKey == Qt::Key_C && c.TableAltLatch;
    c.TableAltLatch = false;
    if (open)
        ShowTalkWindow(chat, f);
    // true tells TableChatKeys to consume the C.
    return open;
}

} // namespace tolvane::chat
