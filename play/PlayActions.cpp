#include "play/PlayActions.h"

#include "chat/SideWindows.h"
#include "lobby/ButtonRowClicks.h"
#include "lobby/ExitWindow.h"
#include "lobby/Leaving.h"
#include "lobby/LobbyLink.h"
#include "platform/WindowOps.h"
#include "play/HandSelection.h"
#include "play/IllegalPlayWindow.h"
#include "play/PlayForm.h"
#include "play/TableCards.h"
#include "table/PictureDisplay.h"
#include "table/TableLayout.h"
#include "wire/ClientMessages.h"

#include <vector>

namespace
{

constexpr int MaxPlayCards = 27; // the selection buffer

struct SelectedCard {
    rules::CardWord word;
    int picture;
    int slot;
};

void ShowNotice(PlayForm& f)
{
    if (f.ChuPai)
        f.ChuPai->ShowNotice();
}

void HideNotice(PlayForm& f)
{
    if (f.ChuPai)
        f.ChuPai->hide();
}

} // namespace

// PlayOrPass (7) for a play: 6 own flag; 15 = 2; 16 = 0; 17 n; 18 combination type; 19 = 0;
// 20 + i the card id of the i-th card of the classified play.
void SubmitPlay(PlayForm& f)
{
    TableState& t = f.Table;
    SeatRecord& own = t.Seats[0];

    std::vector<SelectedCard> selection;
    for (int k = 0; k < own.HandCount && k < HandSlots; ++k) {
        platform::ImageControl* c = HandCard(f, k);
        if (c && IsRaised(f, *c))
            selection.push_back({own.Hand[std::size_t(k)], own.HandPicture[std::size_t(k)], k});
    }
    if (selection.empty())
        return;
    const int n = int(selection.size());
    std::vector<rules::CardWord> words;
    for (const SelectedCard& s : selection)
        words.push_back(s.word);
    // The classified play keeps the cards in the order given.
    const int type = n <= MaxPlayCards ? rules::ClassifyPlay(n, words.data()) : 0;
    if (type == rules::NoCombination) {
        ShowNotice(f);
        return;
    }
    const bool accepted = t.LastPlayType == rules::NoCombination ||
                          rules::BeatsLastPlay(words.data(), n, type, t.LastPlayCards.data(),
                                               t.LastPlayCount, t.LastPlayType);
    if (!accepted) {
        ShowNotice(f);
        return;
    }

    t.Countdown = t.CountdownLength;
    t.PlayEnabled = false;
    f.Pump.PlayCountdown.Clear();
    f.Number->hide();
    f.Time_Img->hide();
    for (int i = 0; i < 3; ++i)
        f.Operation.With(i, [](platform::ImageControl& c) {
            c.hide();
            c.setEnabled(false);
        });

    wire::PlayOrPass play;
    play.seatFlag = own.SeatFlag;
    play.action = wire::ActionPlay;
    play.count = std::uint8_t(n); // a classified play has five cards at most
    play.playType = std::uint8_t(type);
    std::vector<bool> used(selection.size(), false);
    std::vector<SelectedCard> played;
    for (int i = 0; i < n; ++i) {
        const rules::CardWord card = words[std::size_t(i)];
        for (std::size_t j = 0; j < selection.size(); ++j) {
            const rules::CardWord w = selection[j].word;
            if (used[j] || rules::RankOf(w) != rules::RankOf(card) ||
                rules::SuitFlagOf(w) != rules::SuitFlagOf(card))
                continue;
            used[j] = true;
            play.ids[std::size_t(i)] = std::uint8_t(rules::CardIdOf(w));
            played.push_back(selection[j]);
            break;
        }
    }
    if (!t.PlayPending)
        return;
    t.PlayPending = false;
    wire::Packet packet = wire::EncodePlayOrPass(play);
    f.Transport.Queue(packet);

    t.LastPlayType = type;
    t.LastPlayCount = std::int16_t(n);

    // The played cards move to the own seat's place, wherever they stood in the hand.
    TableCardColumn& current = t.TableCards[0];
    std::vector<int> elements;
    for (int i = 0; i < int(played.size()); ++i) {
        const SelectedCard& card = played[std::size_t(i)];
        elements.push_back(card.picture);
        ShowCardFace(f, 0, card.picture, rules::FaceCodeOf(card.word));
        current[std::size_t(i)] = std::int16_t(card.picture);
        t.LastPlayCards[std::size_t(i)] = rules::LastPlayWordOf(card.word);
    }
    PlaceOwnPlayedCards(f, elements.data(), int(elements.size()));
    current[TableCardCountRow] = std::int16_t(played.size());

    // Close the gaps the played cards left; the hand keeps its order.
    std::vector<bool> gone(HandSlots, false);
    for (const SelectedCard& card : played)
        gone[std::size_t(card.slot)] = true;
    int kept = 0;
    for (int k = 0; k < own.HandCount && k < HandSlots; ++k) {
        if (gone[std::size_t(k)])
            continue;
        own.Hand[std::size_t(kept)] = own.Hand[std::size_t(k)];
        own.HandPicture[std::size_t(kept)] = own.HandPicture[std::size_t(k)];
        own.HandSpare[std::size_t(kept)] = own.HandSpare[std::size_t(k)];
        ++kept;
    }
    own.HandCount = std::int16_t(kept);

    for (int k = 0; k < kept; ++k)
        if (platform::ImageControl* c = HandCard(f, k))
            c->hide();
    PlaceOwnHand(f, kept, false);
    for (int k = 0; k < kept; ++k)
        if (platform::ImageControl* c = HandCard(f, k)) {
            c->move(c->x(), t.HandBaseLine);
            c->show();
        }

    if (kept == 0)
        MarkFinished(f, 0);
    HideNotice(f);
}

void RunLeadHint(PlayForm& f)
{
    const SeatRecord& own = f.Table.Seats[0];
    RaiseSlots(f, rules::LeadHint(own.Hand.data(), std::min<int>(own.HandCount, HandSlots)));
}

void OnTableKeyDown(PlayForm& f, int keyCode, int /*shift*/)
{
    if (keyCode == KeyEscape) {
        ToggleExitWindow(f);
        return;
    }
    if (keyCode != KeyF1)
        return;
    TableState& t = f.Table;
    t.HiddenMode = true;
    HideSideWindows(f);
    HideNotice(f); // it lies on the felt, not in a window of its own
    // Restoring the window (or using it while it stays on screen) clears them again.
    t.HideKeyFlags = {true, true};
    t.CountdownLength = 0;
    platform::SetWindowState(&f, platform::WindowState::Minimized);
    MinimizeLobby(f);
}
