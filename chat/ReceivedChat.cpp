#include "chat/ReceivedChat.h"

#include "audio/AudioParts.h"
#include "chat/ChatFilter.h"
#include "chat/ChatParts.h"
#include "chat/ChatWrap.h"
#include "chat/Namespace.h"
#include "chat/TalkWindow.h"
#include "chat/VoicePhrases.h"
#include "table/TableForm.h"
#include "wire/ClientMessages.h"

namespace tolvane::chat
{

namespace
{

const QString You = QStringLiteral("你");

void ShowInTicker(TableForm& f, const QString& line)
{
    platform::ListBoxControl* upper = f.Sysmsg(0);
    platform::ListBoxControl* lower = f.Sysmsg(1);
    if (upper == nullptr || lower == nullptr)
        return;
    if (lower->ListCount() == 0) {
        if (upper->ListCount() == 0) {
            upper->AddItem(line);
        } else {
            lower->Clear();
            lower->AddItem(line);
        }
        return;
    }
    const QString previous = lower->List(0);
    upper->Clear();
    upper->AddItem(previous);
    lower->Clear();
    lower->AddItem(line);
}

// The rows a line takes in the ticker, by display columns (a Chinese character takes two): a
// player's line its first row, a server's line (a notice the player must read whole) both rows.
QStringList TickerRows(const QString& line, bool system)
{
    // WrapChatLine's first row keeps the character that fills the width.
    QStringList rows = WrapChatLine(line, ChatTickerColumns - 1);
    if (rows.isEmpty())
        return {QString()};
    if (!system || rows.size() == 1)
        return {rows[0]};
    return {rows[0], rows[1].mid(1)}; // the wrap's indent is no use on a row of its own
}

} // namespace

QString ReceivedChatLine(const TableState& t, std::uint8_t senderFlag, std::uint8_t targetFlag,
                         const QString& text)
{
    if ((senderFlag & 0x0F) == 0)
        return text;
    const int s = PositionOf(t, senderFlag & 0x0F);
    const QString& own = t.Profiles[0].Nickname;
    // A spectator's bottom seat is another player's: only a seated user is "你".
    const bool ownSeat = !t.SpectatorMode;
    if (targetFlag != 0) {
        const int target = PositionOf(t, targetFlag);
        const QString from = s == 0 && ownSeat ? You : t.Profiles[std::size_t(s)].Nickname;
        const QString to = target == 0 && ownSeat ? You : t.Profiles[std::size_t(target)].Nickname;
        return from + QStringLiteral("对") + to + QStringLiteral("说道： ") + text;
    }
    // The own line comes back as the sender composed it: own nickname first.
    if (ownSeat && s == 0 && !own.isEmpty() && text.startsWith(own))
        return You + text.mid(own.size());
    return text;
}

// ChatMessage (19): 6 sender's seat flag (low four bits; 0 = a line of the server); 9 = 1 a voice
// phrase; 11 whisper target's seat flag or 0; 13 voice letter; 15 voice phrase number;
// 16..215 the text (double-byte).
wire::HandlerStatus DecideChatMessage(const TableState& t, PumpState& pump, const wire::Packet& p,
                                      ChatLineView& view)
{
    const std::optional<wire::Chat> m = wire::DecodeChat(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    const std::uint8_t sender = m->seatFlag & 0x0F;
    const bool self = sender != 0 && PositionOf(t, sender) == 0 && !t.SpectatorMode;
    if (sender != 0 && m->voice == 1 && !self) {
        view.VoicePosition = PositionOf(t, sender);
        view.VoiceLetter = m->voiceLetter;
        view.VoiceNumber = m->voiceNumber;
    }
    view.Line = FilterChat(ReceivedChatLine(t, sender, m->target, m->text));
    view.System = sender == 0;
    if (!self) {
        pump.ChatBlinkCount = ChatBlinkChanges;
        pump.ChatBlink.Arm();
    }
    return wire::HandlerStatus::Handled;
}

void ShowChatLine(ChatParts& chat, AudioParts& audio, TableForm& f, const ChatLineView& view)
{
    if (view.VoicePosition >= 0 && view.VoicePosition < SeatCount) {
        const QString path = VoiceFileName(audio.Sound.VoiceFolder,
                                           f.Table.Profiles[std::size_t(view.VoicePosition)],
                                           view.VoiceLetter, view.VoiceNumber);
        if (!path.isEmpty()) {
            audio.Sound.PlaySound(path, false);
            audio.Sound.SetSoundVolume(3000);
        }
    }
    platform::ListBoxControl* history = chat.Talk->Text1;
    AddWrapped(*history, view.Line, ChatHistoryColumns);
    history->SetTopIndex(history->ListCount() - 1);

    const QStringList rows = TickerRows(view.Line, view.System);
    if (rows.size() == 2) {
        for (int i = 0; i < 2; ++i) {
            f.Sysmsg(i)->Clear();
            f.Sysmsg(i)->AddItem(rows[i]);
        }
        return;
    }
    ShowInTicker(f, rows[0]);
}

} // namespace tolvane::chat
