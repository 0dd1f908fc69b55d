#include "protocol/HandStart.h"

#include "audio/AudioParts.h"
#include "audio/SoundFiles.h"
#include "chat/ChatParts.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "lobby/TableClear.h"
#include "platform/WindowOps.h"
#include "play/PlaySound.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "table/TableLayout.h"
#include "wire/ServerMessages.h"

namespace
{

constexpr int LobbyHandStarted = 1127;

// The own hand in the order of the hand sort. Only the words move; each slot keeps its image,
// and a raised image hands its height to the slot its card moved to.
void SortOwnHand(TableForm& f)
{
    SeatRecord& own = f.Table.Seats[0];
    const int n = own.HandCount;
    if (n <= 0 || n > MaxDealtCards)
        return;
    std::array<rules::CardWord, MaxDealtCards> words{};
    std::array<int, MaxDealtCards> tops{};
    for (int k = 0; k < n; ++k) {
        words[std::size_t(k)] = own.Hand[std::size_t(k)];
        platform::ImageControl* c = f.cardImage0(own.HandPicture[std::size_t(k)]);
        tops[std::size_t(k)] = c ? c->y() : f.Table.HandBaseLine;
        if (c)
            c->hide();
    }
    const std::vector<int> from = rules::SortHandOrder(words.data(), n);
    if (int(from.size()) != n)
        return;
    for (int k = 0; k < n; ++k) {
        platform::ImageControl* c = f.cardImage0(own.HandPicture[std::size_t(k)]);
        const rules::CardWord word = words[std::size_t(k)];
        if (c) {
            c->move(c->x(), tops[std::size_t(from[std::size_t(k)])]);
            if (word != own.Hand[std::size_t(k)])
                ShowCardFace(f, 0, own.HandPicture[std::size_t(k)], rules::FaceCodeOf(word));
        }
        own.Hand[std::size_t(k)] = word;
    }
    for (int k = 0; k < n; ++k)
        if (platform::ImageControl* c = f.cardImage0(own.HandPicture[std::size_t(k)])) {
            c->show();
            platform::BringToFront(c);
        }
    if (n >= 9) {
        platform::BringToFront(f.imgLocation);
        platform::BringToFront(f.Location);
    }
}

static_assert(MaxDealtCards <= int(wire::HandStartCardSlots));

// A deal DealIsValid passed: the own cards face up and sorted, the other seats' fans of backs.
void DealHand(AudioParts& audio, TableForm& f, const wire::HandStart& m)
{
    TableState& t = f.Table;
    PlayEffect(audio, SoundFiles::Deal);
    const int n = m.count;
    SeatRecord& own = t.Seats[0];
    // The deal replaces whatever the last hand left.
    own.HandCount = 0;
    for (SeatRecord& seat : t.Seats)
        seat.NextImage = 0;
    t.FinishCount = 0;
    for (int i = 0; i < n; ++i) {
        const rules::CardWord word = rules::CardWord(m.cards[std::size_t(i)]);
        own.Hand[std::size_t(i)] = word;
        own.HandPicture[std::size_t(i)] = std::int16_t(i);
        own.HandCount = std::int16_t(i + 1);
        if (platform::ImageControl* c = f.cardImage0(i)) {
            c->SetStretch(true);
            ShowCardFace(f, 0, i, rules::FaceCodeOf(word));
            c->move(c->x(), t.HandBaseLine);
            c->show();
            platform::BringToFront(c);
        }
    }
    SortOwnHand(f);
    PlaceOwnHand(f, own.HandCount, true);

    for (int k = 0; k < 3; ++k) {
        const int pos = PositionOf(t, m.otherFlags[std::size_t(k)]);
        const int count = m.otherCounts[std::size_t(k)];
        SeatRecord& seat = t.Seats[std::size_t(pos)];
        seat.HandCount = std::int16_t(count);
        for (int j = 0; j < count; ++j)
            seat.HandPicture[std::size_t(j)] = std::int16_t(j);
    }
    for (int pos = 1; pos < SeatCount; ++pos) {
        const int count = t.Seats[std::size_t(pos)].HandCount;
        PlaceFan(f, pos, count);
        if (platform::ImageControl* fan = f.shanImage(pos - 1); fan && count > 0) {
            fan->show();
            platform::BringToFront(fan);
        }
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.imgLocation, f.Location, f.imgword1, f.imgword2})
        platform::BringToFront(w);
}

} // namespace

bool DealIsValid(const wire::HandStart& m)
{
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

// HandStart (1): 6 own flag (not needed); 8 number of own cards (at most 14); 16 + 4i card i as
// a CardWord, id byte below 128; 116..118 the other seats' flags; 119..121 their card counts.
wire::HandlerStatus OnHandStart(LobbyParts& lobby, ChatParts& chat, AudioParts& audio, TableForm& f,
                                const wire::Packet& p)
{
    const std::optional<wire::HandStart> m = wire::DecodeHandStart(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    if (!DealIsValid(*m))
        return wire::HandlerStatus::Malformed;
    TableState& t = f.Table;
    t.PlayEnabled = false;
    ClearTableView(chat, f);
    PostToLobby(lobby, LobbyHandStarted);
    f.TimerKeepAlive->stop();
    if (!lobby.frmExit->isHidden())
        lobby.frmExit->hide();
    f.Pump.ContinueCountdown.Clear();
    f.Pump.PlayCountdown.Clear();
    t.ButtonLocked[2] = true;
    EndContinueCall(f);
    t.InGame = true;
    f.OK.ForEach([](platform::ImageControl& c) { c.hide(); });
    DealHand(audio, f, *m);
    t.LastTrickViewReady = true;
    for (int pos = 0; pos < SeatCount; ++pos) {
        f.ImgDefen(pos)->show();
        f.LblDefen(pos)->show();
    }
    return wire::HandlerStatus::Handled;
}
