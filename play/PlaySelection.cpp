/*
 * Turns the raised slots of the own hand into a play, using records only. ReadSelection collects
 * the raised cards in hand order. JudgeSelection gives the combination type, or nothing when the
 * play is not allowed. EncodeSelection builds the message, and RemoveSlots closes the hand up once
 * the cards have left.
 */
#include "play/Namespace.h"
#include "play/PlaySelection.h"

#include "table/TableState.h"

#include <algorithm>

namespace tolvane::play
{

std::vector<SelectedCard> ReadSelection(const SeatRecord& own, const std::vector<bool>& raised)
{
    std::vector<SelectedCard> selection;
    // The count is cut to the hand count, the slot capacity and the length of raised, so a short
    // raised vector or an overfull count reads past neither array.
    const int count = std::min<int>({own.HandCount, HandSlots, int(raised.size())});
    for (int k = 0; k < count; ++k)
        if (raised[std::size_t(k)])
            selection.push_back({own.Hand[std::size_t(k)], own.HandPicture[std::size_t(k)], k});
    return selection;
}

std::optional<int> JudgeSelection(const std::vector<SelectedCard>& selection, const TableState& t)
{
    const int n = int(selection.size());
    // An empty selection, or one with more cards than MaxPlayCards, is rejected before it is
    // classified.
    if (n == 0 || n > MaxPlayCards)
        return std::nullopt;
    std::vector<rules::CardWord> words;
    for (const SelectedCard& s : selection)
        words.push_back(s.Word);
    const int type = rules::ClassifyPlay(n, words.data());
    if (type == rules::NoCombination)
        return std::nullopt;
    // With nothing to beat (NoCombination) any combination may lead; otherwise the combination
    // must beat the recorded last play.
    if (t.LastPlayType != rules::NoCombination &&
        !rules::BeatsLastPlay(words.data(), n, type, t.LastPlayCards.data(), t.LastPlayCount,
                              t.LastPlayType))
        return std::nullopt;
    return type;
}

// PlayOrPass (7) for a play: 6 own flag; 15 = 2; 16 = 0; 17 n; 18 combination type; 19 = 0;
// 20 + i the card id of the i-th card of the classified play.
wire::PlayOrPass EncodeSelection(const std::vector<SelectedCard>& selection, int type,
                                 std::uint8_t seatFlag)
{
    wire::PlayOrPass play;
    play.seatFlag = seatFlag;
    play.action = wire::ActionPlay;
    play.count = std::uint8_t(selection.size());
    play.playType = std::uint8_t(type);
    // At most ids.size() card ids are written.
    for (std::size_t i = 0; i < selection.size() && i < play.ids.size(); ++i)
        play.ids[i] = std::uint8_t(rules::CardIdOf(selection[i].Word));
    return play;
}

void RemoveSlots(SeatRecord& own, const std::vector<int>& gone)
{
    // Compacts the hand in place. For example, with count 5 and gone {1,3}, slots 0, 2 and 4
    // become 0, 1 and 2, and HandCount becomes 3. A duplicate in gone marks its slot only once.
    const int count = std::clamp<int>(own.HandCount, 0, HandSlots);
    std::vector<bool> taken(std::size_t(count), false);
    for (int slot : gone)
        if (slot >= 0 && slot < count)
            taken[std::size_t(slot)] = true;
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        if (taken[std::size_t(k)])
            continue;
        own.Hand[std::size_t(kept)] = own.Hand[std::size_t(k)];
        own.HandPicture[std::size_t(kept)] = own.HandPicture[std::size_t(k)];
        own.HandSpare[std::size_t(kept)] = own.HandSpare[std::size_t(k)];
        ++kept;
    }
    own.HandCount = std::int16_t(kept);
}

} // namespace tolvane::play
