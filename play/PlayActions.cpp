#include "play/Namespace.h"
#include "play/PlayActions.h"

#include "platform/WindowOps.h"
#include "play/HandSelection.h"
#include "play/IllegalPlayWindow.h"
#include "play/PlayParts.h"
#include "play/PlaySelection.h"
#include "play/TableCards.h"
#include "table/PictureDisplay.h"
#include "table/SideWindows.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"
#include "wire/ClientMessages.h"

#include <QApplication>
#include <algorithm>
#include <vector>

namespace tolvane::play
{

namespace
{

void ShowNotice(PlayParts& play)
{
    if (play.ChuPai)
        play.ChuPai->ShowNotice();
}

void HideNotice(PlayParts& play)
{
    if (play.ChuPai)
        play.ChuPai->hide();
}

} // namespace

void SubmitPlay(PlayParts& play, TableForm& f)
{
    const TableState& t = f.Table;
    const std::vector<SelectedCard> selection = ReadSelection(t.Seats[0], RaisedSlots(f));
    if (selection.empty())
        return;
    const std::optional<int> type = JudgeSelection(selection, t);
    if (!type) {
        ShowNotice(play);
        return;
    }
    // The play of this turn is on its way already: the table stays as it is.
    if (!t.PlayPending)
        return;
    PlayOwnSelection(play, f, selection, *type);
}

void PlayOwnSelection(PlayParts& play, TableForm& f, const std::vector<SelectedCard>& selection,
                      int type)
{
    TableState& t = f.Table;
    SeatRecord& own = t.Seats[0];
    wire::Packet packet = wire::EncodePlayOrPass(EncodeSelection(selection, type, own.SeatFlag));

    t.Countdown = t.CountdownLength;
    t.PlayEnabled = false;
    t.PlayPending = false;
    f.Pump.PlayCountdown.Clear();
    f.Number->hide();
    f.Time_Img->hide();
    for (int i = 0; i < 3; ++i)
        f.Operation.With(i, [](platform::ImageControl& c) {
            c.hide();
            c.setEnabled(false);
        });
    f.Transport.Queue(packet);

    t.LastPlayType = type;
    t.LastPlayCount = std::int16_t(selection.size());

    // The played cards move to the own seat's place, wherever they stood in the hand.
    TableCardColumn& current = t.TableCards[0];
    std::vector<int> elements;
    std::vector<int> playedSlots;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const SelectedCard& card = selection[i];
        elements.push_back(card.Picture);
        playedSlots.push_back(card.Slot);
        ShowCardFace(f, 0, card.Picture, rules::FaceCodeOf(card.Word));
        current[i] = std::int16_t(card.Picture);
        t.LastPlayCards[i] = rules::LastPlayWordOf(card.Word);
    }
    PlaceOwnPlayedCards(f, elements.data(), int(elements.size()));
    current[TableCardCountRow] = std::int16_t(selection.size());

    // Close the gaps the played cards left; the hand keeps its order.
    RemoveSlots(own, playedSlots);
    const int kept = own.HandCount;
    for (int k = 0; k < kept; ++k)
        if (platform::ImageControl* c = HandCard(f, k))
            c->hide();
    PlaceOwnHand(f, kept, false);
    for (int k = 0; k < kept; ++k)
        if (platform::ImageControl* c = HandCard(f, k)) {
            c->move(c->x(), t.HandBaseLine);
            c->show();
        }
    // The keyboard's cursor stays in the hand: on a played card its frame would stay on the felt.
    if (const QWidget* focus = QApplication::focusWidget(); focus != nullptr)
        for (const int e : elements)
            if (f.cardImage0(e) == focus) {
                const int slot = std::min(playedSlots.front(), kept - 1);
                if (platform::ImageControl* next = HandCard(f, slot))
                    next->setFocus(Qt::OtherFocusReason);
                else
                    f.setFocus(Qt::OtherFocusReason);
                break;
            }

    if (kept == 0)
        MarkFinished(f, 0);
    HideNotice(play);
}

void RunLeadHint(TableForm& f)
{
    const SeatRecord& own = f.Table.Seats[0];
    RaiseSlots(f, rules::LeadHint(own.Hand.data(), std::min<int>(own.HandCount, HandSlots)));
}

TableKeyIntent OnTableKeyDown(PlayParts& play, TableForm& f, int keyCode, int /*shift*/)
{
    if (keyCode == KeyEscape)
        return TableKeyIntent::ToggleExitWindow;
    if (keyCode != KeyF1)
        return TableKeyIntent::None;
    TableState& t = f.Table;
    t.HiddenMode = true;
    HideSideWindows(f);
    HideNotice(play); // it lies on the felt, not in a window of its own
    // Restoring the window (or using it while it stays on screen) clears them again.
    t.HideKeyFlags = {true, true};
    t.CountdownLength = 0;
    platform::SetWindowState(&f, platform::WindowState::Minimized);
    return TableKeyIntent::HideHall;
}

} // namespace tolvane::play
