#include "play/ReceivedPlay.h"

#include "audio/AudioParts.h"
#include "audio/SoundFiles.h"
#include "platform/WindowOps.h"
#include "play/PlaySelection.h"
#include "play/PlaySound.h"
#include "play/TableCards.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"
#include "wire/ServerMessages.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr int LastImage = 32;
static_assert(LastImage < int(wire::TurnCardSlots)); // every card laid out has its slot

void ShowPicture(platform::ImageControl* c, const QString& entry)
{
    if (c)
        ShowResourcePicture(c, PictureIdOf(entry));
}

// The server plays for a seat whose turn ran out while its connection was down; after the
// reconnect those cards are still in the hand and leave it now.
void TakeCardsPlayedForUs(TableForm& f, const wire::Turn& m)
{
    SeatRecord& own = f.Table.Seats[0];
    const int count = std::clamp<int>(own.HandCount, 0, HandSlots);
    std::vector<bool> taken(std::size_t(count), false);
    std::vector<int> gone;
    for (int i = 0; i < m.count && i < 5; ++i) {
        const int id = rules::CardIdOf(rules::CardWord(m.cards[std::size_t(i)]));
        for (int k = 0; k < count; ++k) {
            if (!taken[std::size_t(k)] && rules::CardIdOf(own.Hand[std::size_t(k)]) == id) {
                taken[std::size_t(k)] = true;
                gone.push_back(k);
                break;
            }
        }
    }
    if (gone.empty())
        return;
    for (int k = 0; k < count; ++k)
        f.cardImage0.With(own.HandPicture[std::size_t(k)],
                          [](platform::ImageControl& c) { c.hide(); });
    RemoveSlots(own, gone);
    const int kept = own.HandCount;
    PlaceOwnHand(f, kept, false);
    for (int k = 0; k < kept; ++k)
        f.cardImage0.With(own.HandPicture[std::size_t(k)], [&f](platform::ImageControl& c) {
            c.move(c.x(), f.Table.HandBaseLine);
            c.show();
        });
}

// A spectator holds no hand: the bottom seat's play comes only with its turn, and is laid out
// in the bottom seat's place from the free hand slots.
void ShowWatchedBottomPlay(TableForm& f, const wire::Turn& m)
{
    TableState& t = f.Table;
    SeatRecord& seat = t.Seats[0];
    TableCardColumn& current = t.TableCards[0];
    TableCardColumn& previous = t.PreviousTableCards[0];
    HideListedCards(f, 0, previous);
    HideListedCards(f, 0, current);
    previous = current;
    t.LastPlayType = m.playType;
    std::array<int, 5> elements{};
    int laid = 0;
    for (int i = 0; i < m.count && i < 5; ++i) {
        const int j = seat.NextImage + i;
        if (j >= HandSlots)
            break;
        const int suit = int(m.cards[std::size_t(i)] & 0x0F);
        const int rank = int((m.cards[std::size_t(i)] >> 8) & 0xFF);
        const rules::CardWord card = rules::MakeCard(suit, rank, 0);
        t.LastPlayCards[std::size_t(i)] = rules::LastPlayWordOf(card);
        ShowCardFace(f, 0, j, rules::FaceCodeOf(card));
        if (platform::ImageControl* c = f.cardImage0(j)) {
            c->SetStretch(true);
            c->show();
            platform::BringToFront(c);
        }
        current[std::size_t(i)] = std::int16_t(j);
        elements[std::size_t(i)] = j;
        ++laid;
    }
    t.LastPlayCount = std::int16_t(laid);
    current[TableCardCountRow] = std::int16_t(laid);
    PlaceOwnPlayedCards(f, elements.data(), laid);
    seat.NextImage = std::int16_t(seat.NextImage + laid);
    t.WatchedBottomCount = std::int16_t(std::max(0, t.WatchedBottomCount - int(m.count)));
    if (t.WatchedBottomCount == 0)
        MarkFinished(f, 0);
}

} // namespace

// Fields of the Turn message read here: 6 the seat that played; 15 sub-type (1 and 10: nothing
// to beat any more); 17 n cards; 18 combination type; 20 + 4i suit flag and 21 + 4i rank of card
// i; 152 points lying in the trick.
void ShowReceivedPlay(AudioParts& audio, TableForm& f, const wire::Turn& m)
{
    TableState& t = f.Table;
    for (int i = 1; i < SeatCount; ++i)
        f.Speak.With(i, [](platform::ImageControl& c) { c.hide(); });
    const int pos = PositionOf(t, m.actorFlag);
    const int type = m.playType;
    const int sub = m.subType;

    if (type >= rules::PointTrio) {
        if (pos > 0)
            ShowPicture(f.Speak(pos), f.Pictures.BubblePics[std::size_t(11 + pos)]);
        if (platform::ImageControl* bubble = f.Speak(pos)) {
            bubble->show();
            platform::BringToFront(bubble);
        }
    }
    if (sub == TurnOpensTrick || sub == TurnEndsHand)
        t.LastPlayType = rules::NoCombination;
    PlayEffect(audio, SoundFiles::CardsLaid);
    f.lab_fenshu->SetCaption(QString::number(m.trickPoints));
    if (pos == 0 && t.SpectatorMode) {
        ShowWatchedBottomPlay(f, m);
        return;
    }
    if (pos == 0) {
        TakeCardsPlayedForUs(f, m);
        return; // the user's own play was laid out when it was played
    }

    SeatRecord& seat = t.Seats[std::size_t(pos)];
    TableCardColumn& current = t.TableCards[std::size_t(pos)];
    TableCardColumn& previous = t.PreviousTableCards[std::size_t(pos)];
    HideListedCards(f, pos, previous);
    HideListedCards(f, pos, current);
    previous = current;

    const int n = m.count;
    t.LastPlayType = type;
    if (t.SpeakingPosition != pos && t.SpeakingPosition >= 0)
        f.Speak.With(t.SpeakingPosition, [](platform::ImageControl& c) { c.hide(); });
    t.SpeakingPosition = pos;

    TableForm::ImageArray& images = *f.cardImage(pos);
    const int first = seat.NextImage;
    int laid = 0;
    for (int i = 0; i < n; ++i) {
        const int j = first + i;
        if (j > LastImage || j < 0)
            break;
        const int suit = int(m.cards[std::size_t(i)] & 0x0F);
        const int rank = int((m.cards[std::size_t(i)] >> 8) & 0xFF);
        const rules::CardWord card = rules::MakeCard(suit, rank, 0);
        t.LastPlayCards[std::size_t(i)] = rules::LastPlayWordOf(card);
        ShowCardFace(f, pos, j, rules::FaceCodeOf(card));
        if (platform::ImageControl* c = images(j)) {
            c->resize(qRound(80 * f.LayoutScaleX), qRound(108 * f.LayoutScaleY));
            c->SetStretch(true);
            c->show();
        }
        current[std::size_t(i)] = std::int16_t(j);
        ++laid;
    }
    t.LastPlayCount = std::int16_t(laid);
    PlacePlayedCards(f, pos, first, laid);
    for (int i = 0; i < laid; ++i)
        platform::BringToFront(images(first + i));

    current[TableCardCountRow] = std::int16_t(laid);
    seat.HandCount = std::int16_t(std::max(0, seat.HandCount - n));
    seat.NextImage = std::int16_t(std::min(LastImage + 1, first + n));

    const int left = seat.HandCount;
    PlaceFan(f, pos, left);
    platform::ImageControl* fan = f.shanImage(pos - 1);
    if (left > 0) {
        if (fan)
            fan->show();
        return;
    }
    if (fan)
        fan->hide();
    MarkFinished(f, pos);
}
