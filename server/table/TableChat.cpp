/*
 * Decides the fate of one chat line, checking in order: the moderation gate, the seat's pace, then
 * a whisper's target; the first that fails decides it. A line that passes gets the sender's seat
 * flag, a voice mark of 0 or 1, and, when public, a text that starts with the sender's real
 * nickname.
 */
#include "server/table/TableChat.h"

#include "server/table/Namespace.h"

namespace tolvane::server::table
{

// "name说道： …", or "name对target说 ：…". One that names anyone else, or no one, gets the real
// name put in front, in the form peers already read; what it claimed stays visible after it.
QString TableChat::PublicText(const QString& nickname, const QString& text)
{
    static const QString Said = QStringLiteral("说道：");
    static const QString To = QStringLiteral("对");
    // With nickname "A", "A说道：hi" passes unchanged while "hi" becomes "A说道： hi"; an empty nickname
    // always gets the prefix.
    if (!nickname.isEmpty() && (text.startsWith(nickname + Said) || text.startsWith(nickname + To)))
        return text;
    return nickname + Said + QLatin1Char(' ') + text;
}

TableChat::Line TableChat::receive(int seat, const QByteArray& account, const QString& nickname,
                                   wire::Chat chat, const std::array<bool, 4>& occupied,
                                   qint64 nowMs)
{
    Line out;
    // A muted line is answered before the pace is checked, so it spends no token.
    if (const QString refusal = gate_ ? gate_(account) : QString(); !refusal.isEmpty()) {
        wire::Chat line;
        line.text = refusal;
        out.fate = Line::Fate::Muted;
        out.packet = wire::EncodeChat(line);
        return out;
    }
    std::optional<TokenBucket>& pace = pace_[std::size_t(seat)];
    // A seat with no pace, a bot's or an empty one, is never slowed. firstDropped is set only on
    // the first refusal in a row, so a flood is logged once.
    if (pace && !pace->take(nowMs)) {
        out.fate = Line::Fate::Dropped;
        out.firstDropped = pace->refusedInARow() == 1;
        return out;
    }
    const int target = chat.target;
    if (target != 0) {
        // Flags 1, 2, 4 and 8 map to seats 0 to 3; any other value, such as 3, gives -1 and the
        // line has no target.
        out.target = target == 1 ? 0 : target == 2 ? 1 : target == 4 ? 2 : target == 8 ? 3 : -1;
        if (out.target < 0 || !occupied[std::size_t(out.target)]) {
            out.fate = Line::Fate::NoTarget;
            return out;
        }
    }
    // The seat flag always comes from the seat the line arrived on, whatever the sender put there.
    chat.seatFlag = std::uint8_t(1 << seat);
    chat.voice = chat.voice == 1 ? 1 : 0;
    if (target == 0)
        chat.text = PublicText(nickname, chat.text);
    out.fate = target == 0 ? Line::Fate::Public : Line::Fate::Whisper;
    out.packet = wire::EncodeChat(chat);
    return out;
}

} // namespace tolvane::server::table
