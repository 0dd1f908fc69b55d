#include "protocol/TurnMessage.h"

#include "audio/AudioParts.h"
#include "platform/WindowOps.h"
#include "play/HandSelection.h"
#include "play/PlayParts.h"
#include "play/ReceivedPlay.h"
#include "play/TableCards.h"
#include "play/TurnButtons.h"
#include "protocol/Namespace.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <algorithm>

namespace tolvane::protocol
{

namespace
{

constexpr int PassBubbleBottom = 234;
constexpr int PassBubbleLeftTop = 235;
constexpr int PassBubbleRight = 238;
constexpr unsigned int Green = 65280;

} // namespace

// Turn (6): 6 the seat that acted; 11 the seat to act (compared whole with the own flag);
// 15 sub-type (1 new trick, 9 table cleared only, 10 as 1 without turn buttons, other ordinary);
// 17 cards played (0 pass); 18 type, 20 + 4i suit and 21 + 4i rank of card i, 152 trick points
// (read by ShowReceivedPlay); 153 points total of the seat at 154 (sub-types 1 and 10).
wire::HandlerStatus DecideTurn(TableState& t, PumpState& pump, PlayState& play, double scaleX,
                               const wire::Packet& p, TurnView& view)
{
    const std::optional<wire::Turn> m = wire::DecodeTurn(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    DecideTurn(t, pump, play, scaleX, *m, view);
    return wire::HandlerStatus::Handled;
}

void DecideTurn(TableState& t, PumpState& pump, PlayState& play, double scaleX, const wire::Turn& m,
                TurnView& view)
{
    const int sub = m.subType;
    view.OpensTrick = sub == wire::TurnNewTrick || sub == wire::TurnHandOver;
    view.Actor = PositionOf(t, m.actorFlag);
    view.Next = PositionOf(t, m.nextFlag);
    view.Listed = t.TableCards;
    // Cards still raised when the own turn ran out unanswered (a hint, say) would be played
    // unasked at a later turn: they go down. A play, a pass or the automatic lead clears
    // PlayEnabled; cards raised after those, or by the automatic lead's hint, stay.
    if (t.OwnTurn && t.PlayEnabled && view.Actor == 0) {
        const SeatRecord& own = t.Seats[0];
        view.LowerPictures.assign(own.HandPicture.begin(),
                                  own.HandPicture.begin() +
                                      std::clamp<int>(own.HandCount, 0, HandSlots));
    }

    // The last turn's marks go: bubbles, turn buttons.
    const bool hintPassed = t.HintPassed && view.Actor == 0;
    t.HintPassed = false;
    t.MustLead = sub == wire::TurnNewTrick;
    ++t.TurnMessages;
    t.PlayEnabled = false;

    // A new trick: the points the seat has taken, an empty table.
    if (view.OpensTrick) {
        view.TotalPosition = PositionOf(t, m.totalFlag);
        view.TotalPoints = m.totalPoints;
        t.Seats[std::size_t(view.TotalPosition)].Points = m.totalPoints;
    }
    view.ClearTable = view.OpensTrick || sub == wire::TurnClearOnly;

    // A pass: the seat's cards of the trick go, and its bubble says so.
    if (m.count == 0) {
        const TableCardColumn& cards = t.TableCards[std::size_t(view.Actor)];
        view.HideActorCards = cards[TableCardCountRow] >= 1 && cards[TableCardCountRow] <= 32;
        // The user's own pass needs no bubble, unless 提示 made it; a spectator's bottom seat is
        // another player's.
        view.PassBubble = t.TurnMessages != 1 && (view.Actor != 0 || t.SpectatorMode || hintPassed);
    }

    // A spectator's bottom seat is someone else's: its turns are never the user's.
    if (m.nextFlag == t.Seats[0].SeatFlag && !t.SpectatorMode) {
        view.OwnTurn = true;
        DecideOwnTurn(t, play, sub, view.Own);
    }

    t.OwnTurn = false;
    if (view.Next == 0 && !t.SpectatorMode) {
        t.OwnTurn = true;
        t.PlayEnabled = true;
        t.PlayPending = true;
    }

    if (m.count != 0) {
        view.Played = true;
        DecideReceivedPlay(t, scaleX, m, view.Play);
    }

    pump.PlayCountdown.Arm();
    t.Countdown = t.CountdownLength;
    if (view.OpensTrick)
        t.LastPlayType = rules::NoCombination;
}

void ShowTurnView(AudioParts& audio, TableForm& f, const TurnView& view)
{
    const TableState& t = f.Table;
    for (const std::int16_t picture : view.LowerPictures)
        if (platform::ImageControl* c = f.cardImage0(picture); c && IsRaised(f, *c))
            c->move(c->x(), t.HandBaseLine);

    f.Speak.ForEach([](platform::ImageControl& c) { c.hide(); });
    for (int i = 0; i < 3; ++i)
        f.Operation.With(i, [](platform::ImageControl& c) { c.hide(); });
    f.Operation.With(
        0, [](platform::ImageControl& c) { c.setToolTip(QStringLiteral("可点击右键出牌")); });
    PlaceTurnButtons(f, true);

    if (view.TotalPosition >= 0)
        f.LblDefen(view.TotalPosition)->SetCaption(QString::number(view.TotalPoints));
    if (view.ClearTable)
        for (int i = 0; i < SeatCount; ++i)
            HideListedCards(f, i, view.Listed[std::size_t(i)]);

    if (view.HideActorCards)
        HideListedCards(f, view.Actor, view.Listed[std::size_t(view.Actor)]);
    if (view.PassBubble)
        if (platform::ImageControl* bubble = f.Speak(view.Actor)) {
            SetButtonPicture(view.Actor == 0   ? PassBubbleBottom
                             : view.Actor == 3 ? PassBubbleRight
                                               : PassBubbleLeftTop,
                             bubble);
            platform::ShowInFront(bubble);
        }

    if (view.OwnTurn)
        ShowOwnTurn(f, view.Own);

    PlaceCountdownClock(f, view.Next);
    platform::BringToFront(f.Time_Img);
    platform::BringToFront(f.Number);

    if (view.Played)
        ShowReceivedPlayView(audio, f, view.Play);

    f.Number->SetCaption(QString::number(t.Countdown));
    f.Number->SetForeColorValue(Green);
    // The number sits on the clock's plate, so the clock comes forward first.
    platform::ShowInFront(f.Time_Img);
    platform::ShowInFront(f.Number);

    if (view.OpensTrick)
        f.lab_fenshu->SetCaption(QStringLiteral("0"));
}

} // namespace tolvane::protocol
