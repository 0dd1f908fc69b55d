#include "play/HandSelection.h"

#include "audio/SoundFiles.h"
#include "play/PlayActions.h"
#include "play/PlayForm.h"
#include "play/PlaySound.h"

platform::ImageControl* HandCard(PlayForm& f, int slot)
{
    const SeatRecord& own = f.Table.Seats[0];
    if (slot < 0 || slot >= own.HandCount || slot >= HandSlots)
        return nullptr;
    return f.cardImage0(own.HandPicture[std::size_t(slot)]);
}

bool IsHandPicture(const PlayForm& f, int index)
{
    const SeatRecord& own = f.Table.Seats[0];
    for (int k = 0; k < own.HandCount && k < HandSlots; ++k)
        if (own.HandPicture[std::size_t(k)] == index)
            return true;
    return false;
}

bool IsRaised(const PlayForm& f, const platform::ImageControl& card)
{
    return card.y() < f.Table.HandBaseLine;
}

void RaiseCard(PlayForm& f, platform::ImageControl& card)
{
    card.move(card.x(), f.Table.HandBaseLine - card.height() / 5);
}

void LowerAllCards(PlayForm& f)
{
    for (int k = 0; k < f.Table.Seats[0].HandCount; ++k)
        if (platform::ImageControl* c = HandCard(f, k); c && IsRaised(f, *c))
            c->move(c->x(), f.Table.HandBaseLine);
}

void RaiseSlots(PlayForm& f, const std::vector<int>& chosen)
{
    for (int slot : chosen)
        if (platform::ImageControl* c = HandCard(f, slot))
            RaiseCard(f, *c);
}

void OnCardMouseDown(PlayForm& f, int index, int button)
{
    TableState& t = f.Table;
    if (button == 2) {
        if (t.PlayEnabled && t.PlayPending && t.SeatedActive) {
            t.TimeoutCount = 0;
            SubmitPlay(f);
        }
        return;
    }
    if (button != 1 || !IsHandPicture(f, index))
        return;
    platform::ImageControl* card = f.cardImage0(index);
    if (!card)
        return;
    if (!IsRaised(f, *card)) {
        RaiseCard(f, *card);
        PlayEffect(f, SoundFiles::CardSelect);
    } else {
        card->move(card->x(), t.HandBaseLine);
        PlayEffect(f, SoundFiles::CardDeselect);
    }
}
