/*
 * Handles the start of a hand in two steps. DecideHandStart decodes and checks the deal, then
 * resets the table records, stores the own hand in sorted order and stores the other seats' card
 * counts. ShowDeal then puts the dealt faces on the table, rearranges them into the sorted order
 * with SortOwnHand and fans out the other seats' backs. TellHallOfDeal sends the deal notice to
 * the hall.
 */
#include "protocol/HandStart.h"

#include "audio/AudioParts.h"
#include "audio/SoundFiles.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyLink.h"
#include "platform/WindowOps.h"
#include "play/PlaySound.h"
#include "protocol/Namespace.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "table/TableClearView.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"
#include "wire/ServerMessages.h"
#include "wire/WatchMessages.h"

namespace tolvane::protocol
{

namespace
{

// The message posted to the hall when a hand starts.
constexpr int LobbyHandStarted = 1127;

// The own hand in the order of the hand sort. Only the faces move; each slot keeps its image,
// and a raised image hands its height to the slot its card moved to.
void SortOwnHand(TableForm& f, const DealView& view)
{
    // A sort that failed leaves From empty, so the hand stays as dealt. With no cards both sizes
    // are zero and nothing happens.
    const int n = view.Count;
    if (int(view.From.size()) != n)
        return;
    const SeatRecord& own = f.Table.Seats[0];
    std::array<int, MaxDealtCards> tops{};
    // All heights are read before any card moves, because a slot's height may be needed after its
    // own image has already been moved. The images stay hidden while their faces change.
    for (int k = 0; k < n; ++k) {
        platform::ImageControl* c = f.cardImage0(own.HandPicture[std::size_t(k)]);
        tops[std::size_t(k)] = c ? c->y() : f.Table.HandBaseLine;
        if (c)
            c->hide();
    }
    // Example: dealt [A,B,C] sorted to [C,A,B] gives From [2,0,1]. Slot 0 takes slot 2's height
    // and shows C. A face is drawn again only where the word in that slot changed.
    for (int k = 0; k < n; ++k) {
        const rules::CardWord word = view.Sorted[std::size_t(k)];
        if (platform::ImageControl* c = f.cardImage0(own.HandPicture[std::size_t(k)])) {
            c->move(c->x(), tops[std::size_t(view.From[std::size_t(k)])]);
            if (word != view.Dealt[std::size_t(k)])
                ShowCardFace(f, 0, own.HandPicture[std::size_t(k)], rules::FaceCodeOf(word));
        }
    }
    // Shown in slot order, so each later card lies above the one before it.
    for (int k = 0; k < n; ++k)
        if (platform::ImageControl* c = f.cardImage0(own.HandPicture[std::size_t(k)])) {
            c->show();
            platform::BringToFront(c);
        }
    // From nine cards on, the location image and its label are raised above the hand again.
    if (n >= 9) {
        platform::BringToFront(f.imgLocation);
        platform::BringToFront(f.Location);
    }
}

// Keeps every own-card index below MaxDealtCards inside the decoded card slots.
static_assert(MaxDealtCards <= int(wire::HandStartCardSlots));

} // namespace

bool DealIsValid(const wire::HandStart& m)
{
    // Runs before any record changes, so a rejected deal leaves the table as it was.
    if (m.count > MaxDealtCards)
        return false;
    for (int i = 0; i < m.count; ++i)
        if (rules::CardIdOf(rules::CardWord(m.cards[std::size_t(i)])) > MaxCardId)
            return false;
    for (const auto count : m.otherCounts)
        if (count > HandSlots)
            return false;
    return true;
}

// A 退出 question asked just before the deal stays up and answers for the hand now running:
// the user's click on it must not be lost to a window closed under the pointer.
void TellHallOfDeal(LobbyLinkState& hall, ExitWindow& exitWindow, bool spectator)
{
    PostToLobby(hall, LobbyHandStarted);
    // Every deal is posted to the hall, but the exit question is changed only if it is already
    // open.
    if (exitWindow.isHidden())
        return;
    exitWindow.Label2->setVisible(!spectator);
    exitWindow.raise();
}

// HandStart (1): 6 own flag (not needed); 8 number of own cards (at most 14); 16 + 4i card i as
// a CardWord, id byte below 128; 116..118 the other seats' flags; 119..121 their card counts.
wire::HandlerStatus DecideHandStart(TableState& t, PumpState& pump, double scaleX, double scaleY,
                                    const wire::Packet& p, DealView& view)
{
    const std::optional<wire::HandStart> m = wire::DecodeHandStart(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    // Malformed, unlike Ignored, makes the dispatcher bring back the hall's window.
    if (!DealIsValid(*m))
        return wire::HandlerStatus::Malformed;
    t.PlayEnabled = false;
    ClearTableRecords(t, scaleX, scaleY);
    pump.ContinueCountdown.Clear();
    pump.PlayCountdown.Clear();
    t.ButtonLocked[2] = true;
    t.InGame = true;
    for (SeatRecord& seat : t.Seats)
        seat.ReadyShown = false;

    // The deal replaces whatever the last hand left.
    SeatRecord& own = t.Seats[0];
    for (SeatRecord& seat : t.Seats)
        seat.NextImage = 0;
    t.FinishCount = 0;
    const int n = m->count;
    view.Count = n;
    own.HandCount = std::int16_t(n);
    for (int i = 0; i < n; ++i) {
        const rules::CardWord word = rules::CardWord(m->cards[std::size_t(i)]);
        own.Hand[std::size_t(i)] = word;
        own.HandPicture[std::size_t(i)] = std::int16_t(i);
        view.Dealt[std::size_t(i)] = word;
    }
    // The sort works on a copy. Only when it returns an order for all n cards do the records and
    // the view take the sorted hand. Otherwise Hand keeps the dealt order and From stays empty.
    if (n > 0) {
        std::array<rules::CardWord, MaxDealtCards> words = view.Dealt;
        std::vector<int> from = rules::SortHandOrder(words.data(), n);
        if (int(from.size()) == n) {
            for (int k = 0; k < n; ++k)
                own.Hand[std::size_t(k)] = words[std::size_t(k)];
            view.Sorted = words;
            view.From = std::move(from);
        }
    }

    for (int k = 0; k < 3; ++k) {
        // Each flag maps to a seat position. DealIsValid has already capped each count at
        // HandSlots.
        const int pos = PositionOf(t, m->otherFlags[std::size_t(k)]);
        const int count = m->otherCounts[std::size_t(k)];
        SeatRecord& seat = t.Seats[std::size_t(pos)];
        seat.HandCount = std::int16_t(count);
        for (int j = 0; j < count; ++j)
            seat.HandPicture[std::size_t(j)] = std::int16_t(j);
    }
    // Only a spectator reads the watched seat's card count from the packet; a player keeps zero.
    t.WatchedBottomCount = t.SpectatorMode ? p.U8(wire::WatchedSeatZeroCountOffset) : 0;
    t.LastTrickViewReady = true;
    return wire::HandlerStatus::Handled;
}

void ShowDeal(AudioParts& audio, TableForm& f, const DealView& view)
{
    EndContinueCall(f);
    const TableState& t = f.Table;
    ClearTableControls(f);
    f.TimerKeepAlive->stop();
    f.OK.ForEach([](platform::ImageControl& c) { c.hide(); });
    PlayEffect(audio, SoundFiles::Deal);
    // The faces first go up in dealt order at the base line. SortOwnHand then moves them into
    // sorted order, and PlaceOwnHand lays out the row.
    for (int i = 0; i < view.Count; ++i)
        if (platform::ImageControl* c = f.cardImage0(i)) {
            c->SetStretch(true);
            ShowCardFace(f, 0, i, rules::FaceCodeOf(view.Dealt[std::size_t(i)]));
            c->move(c->x(), t.HandBaseLine);
            c->show();
            platform::BringToFront(c);
        }
    SortOwnHand(f, view);
    PlaceOwnHand(f, view.Count, true);
    // The view buttons are shown only to a player, not to a spectator.
    ShowViewButtons(f, !t.SpectatorMode);

    for (int pos = 1; pos < SeatCount; ++pos) {
        const int count = t.Seats[std::size_t(pos)].HandCount;
        PlaceFan(f, pos, count);
        // A seat with no cards gets no fan.
        if (platform::ImageControl* fan = f.shanImage(pos - 1); fan && count > 0) {
            fan->show();
            platform::BringToFront(fan);
        }
    }
    // The location and word images are raised above the cards brought to the front just before.
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.imgLocation, f.Location, f.imgword1, f.imgword2})
        platform::BringToFront(w);
    for (int pos = 0; pos < SeatCount; ++pos) {
        f.ImgDefen(pos)->show();
        f.LblDefen(pos)->show();
    }
}

} // namespace tolvane::protocol
