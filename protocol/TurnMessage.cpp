#include "protocol/TurnMessage.h"

#include "audio/AudioParts.h"
#include "platform/WindowOps.h"
#include "play/HandSelection.h"
#include "play/PlayParts.h"
#include "play/ReceivedPlay.h"
#include "play/TableCards.h"
#include "play/TurnButtons.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"
#include "wire/ServerMessages.h"

namespace
{

constexpr int PassBubbleLeftTop = 235;
constexpr int PassBubbleRight = 238;
constexpr unsigned int Green = 65280;

void Show(QWidget* w)
{
    if (!w)
        return;
    w->show();
    platform::BringToFront(w);
}

} // namespace

// Turn (6): 6 the seat that acted; 11 the seat to act (compared whole with the own flag);
// 15 sub-type (1 new trick, 9 table cleared only, 10 as 1 without turn buttons, other ordinary);
// 17 cards played (0 pass); 18 type, 20 + 4i suit and 21 + 4i rank of card i, 152 trick points
// (read by ShowReceivedPlay); 153 points total of the seat at 154 (sub-types 1 and 10).
wire::HandlerStatus OnTurn(PlayParts& play, AudioParts& audio, TableForm& f, const wire::Packet& p)
{
    const std::optional<wire::Turn> m = wire::DecodeTurn(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    // Every byte of a turn has a meaning: there is nothing to refuse.
    ShowTurn(play, audio, f, *m);
    return wire::HandlerStatus::Handled;
}

void ShowTurn(PlayParts& play, AudioParts& audio, TableForm& f, const wire::Turn& m)
{
    TableState& t = f.Table;
    const int sub = m.subType;
    const bool opensTrick = sub == TurnOpensTrick || sub == TurnEndsHand;
    const int actor = PositionOf(t, m.actorFlag);
    const int next = PositionOf(t, m.nextFlag);
    // Cards still raised when the own turn ends unplayed (a hint, say) would be played unasked
    // at a later turn. Those raised while others act are the user's choice and stay.
    if (t.OwnTurn && actor == 0)
        LowerAllCards(f);

    // The last turn's marks go: bubbles, turn buttons.
    t.MustLead = sub == TurnOpensTrick;
    f.Speak.ForEach([](platform::ImageControl& c) { c.hide(); });
    for (int i = 0; i < 3; ++i)
        f.Operation.With(i, [](platform::ImageControl& c) { c.hide(); });
    ++t.TurnMessages;
    t.PlayEnabled = false;
    f.Operation.With(
        0, [](platform::ImageControl& c) { c.setToolTip(QStringLiteral("可点击右键出牌")); });
    PlaceTurnButtons(f, true);

    // A new trick: the points the seat has taken, an empty table.
    if (opensTrick) {
        const int pos = PositionOf(t, m.totalFlag);
        t.Seats[std::size_t(pos)].Points = m.totalPoints;
        f.LblDefen(pos)->SetCaption(QString::number(m.totalPoints));
    }
    if (opensTrick || sub == TurnClearsTable)
        for (int i = 0; i < SeatCount; ++i)
            HideListedCards(f, i, t.TableCards[std::size_t(i)]);

    // A pass: the seat's cards of the trick go, and its bubble says so.
    if (m.count == 0) {
        const TableCardColumn& cards = t.TableCards[std::size_t(actor)];
        if (cards[TableCardCountRow] >= 1 && cards[TableCardCountRow] <= 32)
            HideListedCards(f, actor, cards);
        if (t.TurnMessages != 1 && actor != 0) {
            platform::ImageControl* bubble = f.Speak(actor);
            if (bubble) {
                SetButtonPicture(actor == 3 ? PassBubbleRight : PassBubbleLeftTop, bubble);
                Show(bubble);
            }
        }
    }

    // A spectator's bottom seat is someone else's: its turns are never the user's.
    if (m.nextFlag == t.Seats[0].SeatFlag && !t.SpectatorMode)
        BeginOwnTurn(play, f, sub);

    t.OwnTurn = false;
    PlaceCountdownClock(f, next);
    platform::BringToFront(f.Time_Img);
    platform::BringToFront(f.Number);
    if (next == 0 && !t.SpectatorMode) {
        t.OwnTurn = true;
        t.PlayEnabled = true;
        t.PlayPending = true;
    }

    if (m.count != 0)
        ShowReceivedPlay(audio, f, m);

    f.Pump.PlayCountdown.Arm();
    t.Countdown = t.CountdownLength;
    f.Number->SetCaption(QString::number(t.Countdown));
    f.Number->SetForeColorValue(Green);
    // The number sits on the clock's plate, so the clock comes forward first.
    Show(f.Time_Img);
    Show(f.Number);

    if (opensTrick) {
        t.LastPlayType = rules::NoCombination;
        f.lab_fenshu->SetCaption(QStringLiteral("0"));
    }
}
