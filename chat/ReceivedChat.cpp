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

// The first n characters of text, without half a surrogate pair at the end.
QString Head(const QString& text, qsizetype n)
{
    if (text.size() <= n)
        return text;
    return text.left(n > 0 && text[n - 1].isHighSurrogate() ? n - 1 : n);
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

    ShowInTicker(f, Head(view.Line, ChatTickerColumns));
}

} // namespace tolvane::chat
