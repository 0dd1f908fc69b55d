/*
 * Handles a seat's play that arrives in a Turn message, in two steps. DecideReceivedPlay updates
 * the table records (the play to beat, the table card columns, hand counts, finishing order) and
 * fills a ReceivedPlayView. ShowReceivedPlayView then hides, shows and places controls from that
 * view alone. For the own position, a spectator lays the play out from free slots, while a player
 * only loses cards the server played for it. For other seats, their previous trick's images are
 * hidden, the new cards are laid and the seat's fan shrinks.
 */
#include "play/ReceivedPlay.h"

#include "audio/AudioParts.h"
#include "audio/SoundFiles.h"
#include "platform/WindowOps.h"
#include "play/Namespace.h"
#include "play/PlaySelection.h"
#include "play/PlaySound.h"
#include "play/TableCards.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <algorithm>
#include <vector>

namespace tolvane::play
{

namespace
{

// This is the highest image index for other seats: their NextImage stops at LastImage + 1, and
// cards past it are not laid.
constexpr int LastImage = 32;
static_assert(LastImage < int(wire::TurnCardSlots)); // every card laid out has its slot

void ShowPicture(platform::ImageControl* c, const QString& entry)
{
    if (c)
        ShowResourcePicture(c, PictureIdOf(entry));
}

// The server plays for a seat whose turn ran out while its connection was down; after the
// reconnect those cards are still in the hand and leave it now.
void TakeCardsPlayedForUs(TableState& t, const wire::Turn& m, ReceivedPlayView& view)
{
    // Each card id in the message (at most five) takes the first untaken hand slot holding that
    // id, so two equal ids take two different slots. When nothing matches, the hand and the view
    // stay as they were.
    SeatRecord& own = t.Seats[0];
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
    view.OwnCardsTaken = true;
    // The old pictures are saved before RemoveSlots compacts HandPicture, so the view can hide
    // every old image before showing the kept ones.
    view.OldOwnPictures.assign(own.HandPicture.begin(), own.HandPicture.begin() + count);
    RemoveSlots(own, gone);
}

// The play's cards become the one to beat and take image slots from `first`, up to lastSlot;
// how many were laid.
int LayPlayedCards(TableState& t, const wire::Turn& m, int count, int first, int lastSlot,
                   TableCardColumn& current, ReceivedPlayView& view)
{
    int laid = 0;
    for (int i = 0; i < count; ++i) {
        const int j = first + i;
        // Laying stops at the first slot outside 0..lastSlot, so laid can be less than count;
        // LastPlayCount records only the laid cards.
        if (j > lastSlot || j < 0)
            break;
        // The low four bits of the card word hold the suit flag and bits 8 to 15 the rank;
        // MakeCard's third argument is 0.
        const int suit = int(m.cards[std::size_t(i)] & 0x0F);
        const int rank = int((m.cards[std::size_t(i)] >> 8) & 0xFF);
        const rules::CardWord card = rules::MakeCard(suit, rank, 0);
        t.LastPlayCards[std::size_t(i)] = rules::LastPlayWordOf(card);
        view.Cards[std::size_t(i)] = card;
        current[std::size_t(i)] = std::int16_t(j);
        ++laid;
    }
    t.LastPlayCount = std::int16_t(laid);
    return laid;
}

// A spectator holds no hand: the bottom seat's play comes only with its turn, and is laid out
// in the bottom seat's place from the free hand slots.
void DecideWatchedBottomPlay(TableState& t, const wire::Turn& m, ReceivedPlayView& view)
{
    SeatRecord& seat = t.Seats[0];
    TableCardColumn& current = t.TableCards[0];
    TableCardColumn& previous = t.PreviousTableCards[0];
    view.WatchedBottom = true;
    // The view keeps the old columns to hide, then the current column becomes the previous
    // trick's.
    view.HidePrevious = previous;
    view.HideCurrent = current;
    previous = current;
    t.LastPlayType = m.playType;
    const int first = seat.NextImage;
    // At most five cards are laid, from the bottom seat's next free image up to the last hand
    // slot. For example, NextImage 10 with three cards lays images 10 to 12, and NextImage becomes
    // 13.
    const int laid =
        LayPlayedCards(t, m, std::min<int>(m.count, 5), first, HandSlots - 1, current, view);
    current[TableCardCountRow] = std::int16_t(laid);
    view.First = first;
    view.Laid = laid;
    seat.NextImage = std::int16_t(first + laid);
    // WatchedBottomCount falls by the message's count, not by the laid count, and never below 0.
    // At 0 the seat takes the next finishing order.
    t.WatchedBottomCount = std::int16_t(std::max(0, t.WatchedBottomCount - int(m.count)));
    view.Left = t.WatchedBottomCount;
    if (view.Left == 0)
        view.FinishMark = TakeFinishOrder(t.FinishCount);
}

void ShowWatchedBottomPlay(TableForm& f, const ReceivedPlayView& view)
{
    HideListedCards(f, 0, view.HidePrevious);
    HideListedCards(f, 0, view.HideCurrent);
    // The laid element indices are gathered so PlaceOwnPlayedCards can arrange them.
    std::array<int, 5> elements{};
    for (int i = 0; i < view.Laid && i < 5; ++i) {
        const int j = view.First + i;
        ShowCardFace(f, 0, j, rules::FaceCodeOf(view.Cards[std::size_t(i)]));
        if (platform::ImageControl* c = f.cardImage0(j)) {
            c->SetStretch(true);
            c->show();
            platform::BringToFront(c);
        }
        elements[std::size_t(i)] = j;
    }
    PlaceOwnPlayedCards(f, elements.data(), view.Laid);
    if (view.FinishMark >= 0)
        ShowFinishMark(f, 0, view.FinishMark);
}

} // namespace

// Runs both steps back to back; the record step alone needs no controls.
void ShowReceivedPlay(AudioParts& audio, TableForm& f, const wire::Turn& m)
{
    ReceivedPlayView view;
    DecideReceivedPlay(f.Table, f.LayoutScaleX, m, view);
    ShowReceivedPlayView(audio, f, view);
}

// Fields of the Turn message read here: 6 the seat that played; 15 sub-type (1 and 10: nothing
// to beat any more); 17 n cards; 18 combination type; 20 + 4i suit flag and 21 + 4i rank of card
// i; 152 points lying in the trick.
void DecideReceivedPlay(TableState& t, double scaleX, const wire::Turn& m, ReceivedPlayView& view)
{
    const int pos = PositionOf(t, m.actorFlag);
    const int type = m.playType;
    const int sub = m.subType;
    view.Position = pos;
    // Point combinations (PointTrio and the types above it) make the seat's bubble show.
    view.Bubble = type >= rules::PointTrio;
    view.TrickPoints = m.trickPoints;
    // A new trick or the end of a hand clears the play to beat first, so the spectator and own
    // paths also see it cleared.
    if (sub == wire::TurnNewTrick || sub == wire::TurnHandOver)
        t.LastPlayType = rules::NoCombination;
    if (pos == 0 && t.SpectatorMode) {
        DecideWatchedBottomPlay(t, m, view);
        return;
    }
    if (pos == 0) {
        TakeCardsPlayedForUs(t, m, view);
        return; // the user's own play was laid out when it was played
    }

    SeatRecord& seat = t.Seats[std::size_t(pos)];
    TableCardColumn& current = t.TableCards[std::size_t(pos)];
    TableCardColumn& previous = t.PreviousTableCards[std::size_t(pos)];
    view.HidePrevious = previous;
    view.HideCurrent = current;
    previous = current;

    const int n = m.count;
    t.LastPlayType = type;
    // When a different seat spoke last, the view hides that seat's bubble, and this seat becomes
    // the speaker.
    if (t.SpeakingPosition != pos && t.SpeakingPosition >= 0)
        view.HideBubble = t.SpeakingPosition;
    t.SpeakingPosition = pos;

    const int first = seat.NextImage;
    // Other seats lay into their own image arrays, up to index LastImage.
    const int laid = LayPlayedCards(t, m, n, first, LastImage, current, view);
    view.First = first;
    view.Laid = laid;
    // The anchor moves only when at least one card was laid.
    if (laid >= 1)
        seat.PlayAnchorX = std::int16_t(PlayedCardsAnchorX(pos, laid, scaleX));

    current[TableCardCountRow] = std::int16_t(laid);
    // HandCount and NextImage move on by the message's n, even when fewer cards were laid, and
    // NextImage is capped at LastImage + 1. For example, first 30 with n 5 lays 3 cards (30 to
    // 32), and NextImage becomes 33.
    seat.HandCount = std::int16_t(std::max(0, seat.HandCount - n));
    seat.NextImage = std::int16_t(std::min(LastImage + 1, first + n));
    view.Left = seat.HandCount;
    if (view.Left <= 0)
        view.FinishMark = TakeFinishOrder(t.FinishCount);
}

void ShowReceivedPlayView(AudioParts& audio, TableForm& f, const ReceivedPlayView& view)
{
    const int pos = view.Position;
    // Every other seat's bubble is hidden first; a point combination shows the playing seat's
    // bubble again below.
    for (int i = 1; i < SeatCount; ++i)
        f.Speak.With(i, [](platform::ImageControl& c) { c.hide(); });
    if (view.Bubble) {
        // Only other seats get a bubble picture set here (entry 11 + pos); the own bubble shows
        // with whatever picture it already holds.
        if (pos > 0)
            ShowPicture(f.Speak(pos), f.Pictures.BubblePics[std::size_t(11 + pos)]);
        if (platform::ImageControl* bubble = f.Speak(pos)) {
            bubble->show();
            platform::BringToFront(bubble);
        }
    }
    PlayEffect(audio, SoundFiles::CardsLaid);
    f.lab_fenshu->SetCaption(QString::number(view.TrickPoints));
    if (view.WatchedBottom) {
        ShowWatchedBottomPlay(f, view);
        return;
    }
    if (pos == 0) {
        if (!view.OwnCardsTaken)
            return;
        // The old images are hidden and the kept hand is placed anew. Each kept card is then moved
        // to the hand baseline, which lowers any raised card, and shown.
        for (const std::int16_t picture : view.OldOwnPictures)
            f.cardImage0.With(picture, [](platform::ImageControl& c) { c.hide(); });
        const SeatRecord& own = f.Table.Seats[0];
        const int kept = own.HandCount;
        PlaceOwnHand(f, kept, false);
        for (int k = 0; k < kept; ++k)
            f.cardImage0.With(own.HandPicture[std::size_t(k)], [&f](platform::ImageControl& c) {
                c.move(c.x(), f.Table.HandBaseLine);
                c.show();
            });
        return;
    }

    HideListedCards(f, pos, view.HidePrevious);
    HideListedCards(f, pos, view.HideCurrent);
    if (view.HideBubble >= 0)
        f.Speak.With(view.HideBubble, [](platform::ImageControl& c) { c.hide(); });

    TableForm::ImageArray& images = *f.cardImage(pos);
    for (int i = 0; i < view.Laid; ++i) {
        const int j = view.First + i;
        ShowCardFace(f, pos, j, rules::FaceCodeOf(view.Cards[std::size_t(i)]));
        if (platform::ImageControl* c = images(j)) {
            // Card faces are sized 80 by 108 at the layout scale.
            c->resize(qRound(80 * f.LayoutScaleX), qRound(108 * f.LayoutScaleY));
            c->SetStretch(true);
            c->show();
        }
    }
    PlacePlayedCards(f, pos, view.First, view.Laid);
    // The new cards are raised after PlacePlayedCards so they lie above the other controls.
    for (int i = 0; i < view.Laid; ++i)
        platform::BringToFront(images(view.First + i));

    // The fan reflects the seat's remaining count. The fan array is indexed from 0 for position 1.
    // At zero cards the fan hides and the finishing mark shows, if one was taken.
    PlaceFan(f, pos, view.Left);
    platform::ImageControl* fan = f.shanImage(pos - 1);
    if (view.Left > 0) {
        if (fan)
            fan->show();
        return;
    }
    if (fan)
        fan->hide();
    if (view.FinishMark >= 0)
        ShowFinishMark(f, pos, view.FinishMark);
}

} // namespace tolvane::play
