#include "protocol/TurnMessage.h"

#include "platform/WindowOps.h"
#include "play/ReceivedPlay.h"
#include "play/TableCards.h"
#include "protocol/ProtocolForm.h"
#include "table/PictureDisplay.h"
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

void EnableAndShow(platform::ImageControl* c)
{
    if (!c)
        return;
    c->setEnabled(true);
    Show(c);
}

// The turn buttons in one row from the left, 1.3 button widths apart: pass, hint, play; or hint,
// play when the seat must lead and the pass button stays away.
void LayOutTurnButtons(ProtocolForm& f, bool withPass)
{
    platform::ImageControl* play = f.Operation(0);
    platform::ImageControl* hint = f.Operation(1);
    platform::ImageControl* pass = f.Operation(2);
    if (!play || !hint || (withPass && !pass))
        return;
    const int top = qRound(470 * f.LayoutScaleY);
    const double step = 1.3 * play->width();
    int left = qRound(400 * f.LayoutScaleX);
    for (platform::ImageControl* c : {withPass ? pass : nullptr, hint, play}) {
        if (!c)
            continue;
        c->move(left, top);
        left = qRound(c->x() + step);
    }
}

} // namespace

// Turn (6): 6 the seat that acted; 11 the seat to act (compared whole with the own flag);
// 15 sub-type (1 new trick, 9 table cleared only, 10 as 1 without turn buttons, other ordinary);
// 17 cards played (0 pass); 18 type, 20 + 4i suit and 21 + 4i rank of card i, 152 trick points
// (read by ShowReceivedPlay); 153 points total of the seat at 154 (sub-types 1 and 10).
void OnTurn(ProtocolForm& f, const wire::Packet& p)
{
    const std::optional<wire::Turn> m = wire::DecodeTurn(p);
    if (!m)
        return;
    TableState& t = f.Table;
    const int sub = m->subType;
    const bool opensTrick = sub == TurnOpensTrick || sub == TurnEndsHand;

    t.MustLead = false;
    f.Speak.ForEach([](platform::ImageControl& c) { c.hide(); });
    for (int i = 0; i < 3; ++i)
        f.Operation.With(i, [](platform::ImageControl& c) { c.hide(); });
    ++t.TurnMessages;
    t.PlayEnabled = false;
    f.Operation.With(
        0, [](platform::ImageControl& c) { c.setToolTip(QStringLiteral("可点击右键出牌")); });
    LayOutTurnButtons(f, true);
    if (sub == TurnOpensTrick)
        t.MustLead = true;
    if (opensTrick) {
        const int pos = PositionOf(t, m->totalFlag);
        t.Seats[std::size_t(pos)].Points = m->totalPoints;
        f.LblDefen(pos)->SetCaption(QString::number(m->totalPoints));
    }
    if (opensTrick || sub == TurnClearsTable)
        for (int i = 0; i < SeatCount; ++i)
            HideListedCards(f, i, t.TableCards[std::size_t(i)]);

    const int actor = PositionOf(t, m->actorFlag);
    const int next = PositionOf(t, m->nextFlag);

    if (m->count == 0) {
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

    if (m->nextFlag == t.Seats[0].SeatFlag) {
        TableCardColumn& current = t.TableCards[0];
        TableCardColumn& previous = t.PreviousTableCards[0];
        if (previous[TableCardCountRow] > 0)
            HideListedCards(f, 0, previous);
        const int n = ListedCount(current);
        previous[TableCardCountRow] = current[TableCardCountRow];
        for (int k = 0; k < n; ++k) {
            f.cardImage0.With(current[std::size_t(k)], [](platform::ImageControl& c) { c.hide(); });
            previous[std::size_t(k)] = current[std::size_t(k)];
        }
        if (opensTrick)
            t.LastPlayType = rules::NoCombination;
        if (sub <= 9) {
            if (sub == TurnOpensTrick) {
                LayOutTurnButtons(f, false);
                EnableAndShow(f.Operation(0));
                EnableAndShow(f.Operation(1));
                f.Operation.With(2, [](platform::ImageControl& c) {
                    c.setEnabled(false);
                    c.hide();
                });
            } else {
                for (int i = 0; i < 3; ++i)
                    EnableAndShow(f.Operation(i));
            }
            f.Play.HintIndex = 0;
            f.Play.HintCount = 0;
            f.Play.HintText.clear();
        }
    }

    t.OwnTurn = false;
    PlaceCountdownClock(f, next);
    platform::BringToFront(f.Time_Img);
    platform::BringToFront(f.Number);
    if (next == 0) {
        t.OwnTurn = true;
        t.PlayEnabled = true;
        t.PlayPending = true;
    }

    if (m->count != 0)
        ShowReceivedPlay(f, *m);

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
