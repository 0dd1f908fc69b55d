/*
 * Reads and changes which cards of the own hand are selected, judging only by each card image's
 * height against TableState::HandBaseLine. HandCard maps a hand slot to its image through
 * Seats[0].HandPicture, and it is the bounds check that every slot-based function here goes
 * through. OnCardMouseDown toggles a card on the left button and submits the play on the right.
 */
#include "play/Namespace.h"
#include "play/HandSelection.h"

#include "audio/AudioParts.h"
#include "audio/SoundFiles.h"
#include "play/PlayActions.h"
#include "play/PlayParts.h"
#include "play/PlaySound.h"
#include "table/TableForm.h"

#include <algorithm>

namespace tolvane::play
{

platform::ImageControl* HandCard(TableForm& f, int slot)
{
    const SeatRecord& own = f.Table.Seats[0];
    // A valid slot lies below both HandCount and HandSlots.
    if (slot < 0 || slot >= own.HandCount || slot >= HandSlots)
        return nullptr;
    return f.cardImage0(own.HandPicture[std::size_t(slot)]);
}

bool IsHandPicture(const TableForm& f, int index)
{
    const SeatRecord& own = f.Table.Seats[0];
    // This matches by picture index, not by slot.
    for (int k = 0; k < own.HandCount && k < HandSlots; ++k)
        if (own.HandPicture[std::size_t(k)] == index)
            return true;
    return false;
}

bool IsRaised(const TableForm& f, const platform::ImageControl& card)
{
    // The comparison is strict, so a card standing exactly on the base line counts as lowered.
    return card.y() < f.Table.HandBaseLine;
}

std::vector<bool> RaisedSlots(TableForm& f)
{
    // The count is clamped so that a negative or oversized HandCount cannot size the vector
    // wrongly.
    const int count = std::clamp<int>(f.Table.Seats[0].HandCount, 0, HandSlots);
    std::vector<bool> raised(std::size_t(count), false);
    for (int k = 0; k < count; ++k)
        if (platform::ImageControl* c = HandCard(f, k))
            raised[std::size_t(k)] = IsRaised(f, *c);
    return raised;
}

void RaiseCard(TableForm& f, platform::ImageControl& card)
{
    // A card 100 high gets its top at base line − 20.
    card.move(card.x(), f.Table.HandBaseLine - card.height() / 5);
}

void LowerAllCards(TableForm& f)
{
    // HandCount is not clamped here; HandCard rejects slots past HandSlots.
    for (int k = 0; k < f.Table.Seats[0].HandCount; ++k)
        if (platform::ImageControl* c = HandCard(f, k); c && IsRaised(f, *c))
            c->move(c->x(), f.Table.HandBaseLine);
}

void RaiseSlots(TableForm& f, const std::vector<int>& chosen)
{
    for (int slot : chosen)
        if (platform::ImageControl* c = HandCard(f, slot))
            RaiseCard(f, *c);
}

void OnCardMouseDown(PlayParts& play, AudioParts& audio, TableForm& f, int index, int button)
{
    TableState& t = f.Table;
    if (button == 2) {
        // The right button plays the raised cards wherever it is pressed, but only when play is
        // enabled, pending and the seat is active; TimeoutCount is reset on that path.
        if (t.PlayEnabled && t.PlayPending && t.SeatedActive) {
            t.TimeoutCount = 0;
            SubmitPlay(play, f);
        }
        return;
    }
    // Other buttons, and pictures that are not in the own hand, are ignored.
    if (button != 1 || !IsHandPicture(f, index))
        return;
    platform::ImageControl* card = f.cardImage0(index);
    if (!card)
        return;
    if (!IsRaised(f, *card)) {
        RaiseCard(f, *card);
        PlayEffect(audio, SoundFiles::CardSelect);
    } else {
        card->move(card->x(), t.HandBaseLine);
        PlayEffect(audio, SoundFiles::CardDeselect);
    }
}

} // namespace tolvane::play
