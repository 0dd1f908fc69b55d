/*
 * Runs the own turn's buttons. DecideOwnTurn and ShowOwnTurn open a turn, and OnOperationClick
 * dispatches play, hint, pass, sort, last trick and restore. The previous-trick view swaps the
 * table columns until Timerformer fires. A pass comes from the pass button, or from the hint when
 * no candidate beats the last play, and is queued as a PlayOrPass message on the form's transport.
 * The hint's record restarts at each turn and cycles through the candidates found.
 */
#include "play/TurnButtons.h"

#include "audio/AudioParts.h"
#include "audio/SoundFiles.h"
#include "platform/ListBoxControl.h"
#include "platform/WindowOps.h"
#include "play/HandOrder.h"
#include "play/HandSelection.h"
#include "play/IllegalPlayWindow.h"
#include "play/Namespace.h"
#include "play/PlayActions.h"
#include "play/PlayParts.h"
#include "play/PlaySound.h"
#include "play/ReceivedPlay.h"
#include "play/TableCards.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"
#include "wire/ClientMessages.h"
#include "wire/Commands.h"

namespace tolvane::play
{

namespace
{

// Clears the play countdown and hides its number and clock images.
void StopCountdown(TableForm& f)
{
    f.Pump.PlayCountdown.Clear();
    f.Number->hide();
    f.Time_Img->hide();
}

// Disabling is optional because Pass disables the buttons itself after setting their pictures.
void HideTurnButtons(TableForm& f, bool disable)
{
    for (int i = 0; i < 3; ++i)
        f.Operation.With(i, [disable](platform::ImageControl& c) {
            c.hide();
            if (disable)
                c.setEnabled(false);
        });
}

constexpr int OwnPassBubble = 234;

// No candidate beats the last play: the client passes for the user, and says so (the bubble
// stays through the pass's echo).
void AutoPass(PlayParts& play, TableForm& f)
{
    f.Table.HintPassed = true;
    if (platform::ImageControl* bubble = f.Speak(0)) {
        SetButtonPicture(OwnPassBubble, bubble);
        platform::ShowInFront(bubble);
    }
    f.Sysmsg.With(0, [](platform::ListBoxControl& l) {
        l.Clear();
        l.AddItem(QStringLiteral("没有大过上家的牌，已替您不出"));
    });
    StopCountdown(f);
    f.Table.PlayEnabled = false;
    HideTurnButtons(f, true);
    LowerAllCards(f);
    // This pass is queued without checking PlayPending, unlike the one in Pass.
    QueuePass(f);
    if (play.ChuPai)
        play.ChuPai->hide();
}

void Pass(AudioParts& audio, TableForm& f)
{
    PlayEffect(audio, SoundFiles::PassButton);
    // The pass message goes out only while a play is awaited, but the buttons and countdown go
    // away either way.
    if (f.Table.PlayPending)
        QueuePass(f);
    StopCountdown(f);
    f.Table.PlayEnabled = false;
    HideTurnButtons(f, false);
    LowerAllCards(f);
    for (int i = 0; i < 3; ++i)
        if (platform::ImageControl* c = f.Operation(i)) {
            c->setEnabled(false);
            // Button i gets entry 3*i of PlayButtonPics, that is 0, 3 and 6.
            ShowResourcePicture(c, PictureIdOf(f.Pictures.PlayButtonPics[std::size_t(3 * i)]));
        }
}

void ShowPreviousTrick(TableForm& f)
{
    TableState& t = f.Table;
    // Runs only during a game, and only once until EndPreviousTrickView sets LastTrickViewReady
    // again, so pressing again while the old trick shows does nothing.
    if (!t.InGame || !t.LastTrickViewReady)
        return;
    t.LastTrickViewReady = false;
    for (int p = 0; p < SeatCount; ++p)
        HideListedCards(f, p, t.TableCards[std::size_t(p)]);
    for (int p = 0; p < SeatCount; ++p)
        ShowListedCards(f, p, t.PreviousTableCards[std::size_t(p)]);
    f.Timerformer->start();
}

} // namespace

// PlayOrPass (7) for a pass: 6 own flag; 15 = 1.
void QueuePass(TableForm& f)
{
    wire::Packet packet = wire::EncodePlayOrPass(wire::Pass(f.Table.Seats[0].SeatFlag));
    f.Transport.Queue(packet);
}

void EndPreviousTrickView(TableForm& f)
{
    TableState& t = f.Table;
    // Stops the timer so it does not fire again, then swaps the columns back.
    f.Timerformer->stop();
    for (int p = 0; p < SeatCount; ++p)
        HideListedCards(f, p, t.PreviousTableCards[std::size_t(p)]);
    for (int p = 0; p < SeatCount; ++p)
        ShowListedCards(f, p, t.TableCards[std::size_t(p)]);
    t.LastTrickViewReady = true;
}

void OnHint(PlayParts& play, TableForm& f)
{
    TableState& t = f.Table;
    PlayState& hint = play.State;
    // When leading, the lowest group is raised instead of searching for candidates.
    if (t.MustLead) {
        RunLeadHint(f);
        return;
    }
    const SeatRecord& own = t.Seats[0];
    // Candidates are searched when the index is 0: at the first press of a turn, and again each
    // time the cycle wraps. For example, with three candidates, presses raise 0, 1 and 2, then
    // search again and raise 0.
    if (hint.HintIndex == 0) {
        const rules::Hints found =
            rules::FindHints(t.LastPlayType, t.LastPlayCount, t.LastPlayCards.data(),
                             own.Hand.data(), std::min<int>(own.HandCount, HandSlots));
        hint.HintText = found.text;
        hint.HintCount = found.count;
    }
    // With no candidate, the client passes for the user.
    if (hint.HintCount <= 0) {
        AutoPass(play, f);
        return;
    }
    LowerAllCards(f);
    RaiseSlots(f, rules::HintCandidate(hint.HintText, hint.HintIndex));
    hint.HintIndex = (hint.HintIndex + 1) % hint.HintCount;
}

void OnOperationClick(PlayParts& play, AudioParts& audio, TableForm& f, int index)
{
    TableState& t = f.Table;
    // Clicks do nothing unless the user is seated active.
    if (!t.SeatedActive)
        return;
    if (index == PassButton) {
        // The pass button resets the countdown to its full length before the checks below.
        t.Countdown = t.CountdownLength;
        StopCountdown(f);
    }
    if (play.ChuPai && !play.ChuPai->isHidden())
        play.ChuPai->hide();
    // Buttons from PlayButton to PassButton need a play to be awaited, and they reset the timeout
    // count.
    if (index >= PlayButton && index <= PassButton) {
        if (!t.PlayPending)
            return;
        t.TimeoutCount = 0;
    }
    switch (index) {
    case PlayButton:
        SubmitPlay(play, f);
        break;
    case HintButton:
        PlayEffect(audio, SoundFiles::HintButton);
        LowerAllCards(f);
        OnHint(play, f);
        break;
    case PassButton:
        Pass(audio, f);
        break;
    case SortButton:
        ToggleHandOrder(f);
        break;
    case LastTrickButton:
        ShowPreviousTrick(f);
        break;
    case RestoreButton:
        LowerAllCards(f);
        break;
    default:
        break;
    }
}

void BeginOwnTurn(PlayParts& play, TableForm& f, int subType)
{
    OwnTurnView view;
    DecideOwnTurn(f.Table, play.State, subType, view);
    ShowOwnTurn(f, view);
}

void DecideOwnTurn(TableState& t, PlayState& play, int subType, OwnTurnView& view)
{
    TableCardColumn& current = t.TableCards[0];
    TableCardColumn& previous = t.PreviousTableCards[0];
    // Previous cards are hidden only when there are any. The current column is then copied to
    // previous, count first, then ListedCount entries; current itself keeps its list.
    if (previous[TableCardCountRow] > 0)
        view.HidePrevious = previous;
    view.HideCurrent = current;
    const int n = ListedCount(current);
    previous[TableCardCountRow] = current[TableCardCountRow];
    for (int k = 0; k < n; ++k)
        previous[std::size_t(k)] = current[std::size_t(k)];
    if (subType == wire::TurnNewTrick || subType == wire::TurnHandOver)
        t.LastPlayType = rules::NoCombination;
    // Sub-types above TurnClearOnly only clear. The others open a turn: a new trick shows Lead
    // (play and hint, with pass hidden), anything else shows All.
    if (subType > wire::TurnClearOnly)
        return;
    view.Shown =
        subType == wire::TurnNewTrick ? OwnTurnView::Buttons::Lead : OwnTurnView::Buttons::All;
    // The hint's record restarts at each turn, so the first press searches anew.
    play.HintIndex = 0;
    play.HintCount = 0;
    play.HintText.clear();
}

void ShowOwnTurn(TableForm& f, const OwnTurnView& view)
{
    HideListedCards(f, 0, view.HidePrevious);
    HideListedCards(f, 0, view.HideCurrent);
    const auto enableAndShow = [](platform::ImageControl& c) {
        c.setEnabled(true);
        c.show();
        platform::BringToFront(&c);
    };
    switch (view.Shown) {
    case OwnTurnView::Buttons::None:
        break;
    case OwnTurnView::Buttons::Lead:
        // Only the lead layout places the buttons again; All shows them where they already stand.
        PlaceTurnButtons(f, false);
        f.Operation.With(PlayButton, enableAndShow);
        f.Operation.With(HintButton, enableAndShow);
        f.Operation.With(PassButton, [](platform::ImageControl& c) {
            c.setEnabled(false);
            c.hide();
        });
        break;
    case OwnTurnView::Buttons::All:
        for (int i : {PlayButton, HintButton, PassButton})
            f.Operation.With(i, enableAndShow);
        break;
    }
}

} // namespace tolvane::play
