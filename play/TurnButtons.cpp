#include "play/TurnButtons.h"

#include "audio/SoundFiles.h"
#include "platform/WindowOps.h"
#include "play/HandSelection.h"
#include "play/IllegalPlayWindow.h"
#include "play/PlayActions.h"
#include "play/PlayForm.h"
#include "play/PlaySound.h"
#include "play/TableCards.h"
#include "table/PictureDisplay.h"
#include "wire/ClientMessages.h"

namespace
{

void StopCountdown(PlayForm& f)
{
    f.Pump.PlayCountdown.Clear();
    f.Number->hide();
    f.Time_Img->hide();
}

void HideTurnButtons(PlayForm& f, bool disable)
{
    for (int i = 0; i < 3; ++i)
        f.Operation.With(i, [disable](platform::ImageControl& c) {
            c.hide();
            if (disable)
                c.setEnabled(false);
        });
}

// No candidate beats the last play: the client passes for the user.
void AutoPass(PlayForm& f)
{
    StopCountdown(f);
    f.Table.PlayEnabled = false;
    HideTurnButtons(f, true);
    LowerAllCards(f);
    QueuePass(f);
    if (f.ChuPai)
        f.ChuPai->hide();
}

void Pass(PlayForm& f)
{
    PlayEffect(f, SoundFiles::PassButton);
    if (f.Table.PlayPending)
        QueuePass(f);
    StopCountdown(f);
    f.Table.PlayEnabled = false;
    HideTurnButtons(f, false);
    LowerAllCards(f);
    for (int i = 0; i < 3; ++i)
        if (platform::ImageControl* c = f.Operation(i)) {
            c->setEnabled(false);
            ShowResourcePicture(c, PictureIdOf(f.Pictures.PlayButtonPics[std::size_t(3 * i)]));
        }
}

void ShowPreviousTrick(PlayForm& f)
{
    TableState& t = f.Table;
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
void QueuePass(PlayForm& f)
{
    wire::Packet packet = wire::EncodePlayOrPass(wire::Pass(f.Table.Seats[0].SeatFlag));
    f.Transport.Queue(packet);
}

void EndPreviousTrickView(PlayForm& f)
{
    TableState& t = f.Table;
    f.Timerformer->stop();
    for (int p = 0; p < SeatCount; ++p)
        HideListedCards(f, p, t.PreviousTableCards[std::size_t(p)]);
    for (int p = 0; p < SeatCount; ++p)
        ShowListedCards(f, p, t.TableCards[std::size_t(p)]);
    t.LastTrickViewReady = true;
}

void OnHint(PlayForm& f)
{
    TableState& t = f.Table;
    PlayState& hint = f.Play;
    if (t.MustLead) {
        RunLeadHint(f);
        return;
    }
    const SeatRecord& own = t.Seats[0];
    if (hint.HintIndex == 0) {
        const rules::Hints found =
            rules::FindHints(t.LastPlayType, t.LastPlayCount, t.LastPlayCards.data(),
                             own.Hand.data(), std::min<int>(own.HandCount, HandSlots));
        hint.HintText = found.text;
        hint.HintCount = found.count;
    }
    if (hint.HintCount <= 0) {
        AutoPass(f);
        return;
    }
    LowerAllCards(f);
    RaiseSlots(f, rules::HintCandidate(hint.HintText, hint.HintIndex));
    hint.HintIndex = (hint.HintIndex + 1) % hint.HintCount;
}

void OnOperationClick(PlayForm& f, int index)
{
    TableState& t = f.Table;
    if (!t.SeatedActive)
        return;
    if (index == PassButton) {
        t.Countdown = t.CountdownLength;
        StopCountdown(f);
    }
    if (f.ChuPai && !f.ChuPai->isHidden())
        f.ChuPai->hide();
    if (index >= PlayButton && index <= PassButton) {
        if (!t.PlayPending)
            return;
        t.TimeoutCount = 0;
    }
    switch (index) {
    case PlayButton:
        SubmitPlay(f);
        break;
    case HintButton:
        PlayEffect(f, SoundFiles::HintButton);
        LowerAllCards(f);
        OnHint(f);
        break;
    case PassButton:
        Pass(f);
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
