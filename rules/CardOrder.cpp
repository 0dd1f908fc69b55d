// Card words, face codes and the two hand orders.
#include "rules/rules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rules
{

namespace
{

unsigned Byte(CardWord card, int index)
{
    // The unsigned cast keeps the shift well defined when the top byte has its high bit set. Index
    // 0..3 selects the byte, low to high.
    return (static_cast<std::uint32_t>(card) >> (8 * index)) & 0xFFu;
}

int PointClass(int rank)
{
    switch (rank) {
    case kRankKing:
        return 3;
    case kRankTen:
        return 2;
    case kRankFive:
        return 1;
    default:
        return 0;
    }
}

// What the own hand is ordered on: sort class, rank, suit byte. The class is derived from the rank
// rather than read from byte 2, so a stray byte 2 cannot reorder the hand; the id never counts.
std::uint32_t HandKey(CardWord card)
{
    // Example: the K of spades (flag 8) gives 3<<16 | 13<<8 | 8 = 0x030D08. The 3 of spades gives
    // 0x001008, which sorts below every point card.
    const int rank = RankOf(card);
    return (static_cast<std::uint32_t>(PointClass(rank)) << 16) | (Byte(card, 1) << 8) |
           Byte(card, 0);
}

bool CountInRange(const CardWord* words, int count)
{
    // A count of zero is accepted with a null pointer.
    return count >= 0 && count <= kMaxSlots && (words != nullptr || count == 0);
}

void Exchange(CardWord* words, std::vector<int>& order, int i, int j)
{
    // Moves the slot index together with the word, so order[newIndex] keeps naming the word's old
    // index.
    std::swap(words[i], words[j]);
    std::swap(order[i], order[j]);
}

} // namespace

CardWord MakeCard(int suitFlag, int rank, int cardId)
{
    // Byte 2 stays 0. Example: MakeCard(Spades, 13, 5) = 0x05000D08.
    const std::uint32_t word = (static_cast<std::uint32_t>(suitFlag) & 0xFFu) |
                               ((static_cast<std::uint32_t>(rank) & 0xFFu) << 8) |
                               ((static_cast<std::uint32_t>(cardId) & 0xFFu) << 24);
    return static_cast<CardWord>(word);
}

int SuitByteOf(CardWord card)
{
    return static_cast<int>(Byte(card, 0));
}
int SuitFlagOf(CardWord card)
{
    return static_cast<int>(Byte(card, 0) & 0x0Fu);
}
int RankOf(CardWord card)
{
    return static_cast<int>(Byte(card, 1));
}
int SortClassOf(CardWord card)
{
    return static_cast<int>(Byte(card, 2));
}
int CardIdOf(CardWord card)
{
    return static_cast<int>(Byte(card, 3));
}
bool IsValidRank(int rank)
{
    return rank >= kMinRank && rank <= kMaxRank;
}

int PointsOf(CardWord card)
{
    switch (RankOf(card)) {
    case kRankFive:
        return 5;
    case kRankTen:
    case kRankKing:
        return 10;
    default:
        return 0;
    }
}

CardWord LastPlayWordOf(CardWord card)
{
    // Example: the 10 of hearts gives 10 * 256 + 4 = 2564. The sort class, the card id and the
    // high nibble of byte 0 all drop out.
    return RankOf(card) * 256 + SuitFlagOf(card);
}

std::vector<CardWord> NewDeck()
{
    std::vector<CardWord> deck;
    // Four suits of the thirteen ranks 4..16, plus two jokers: 4 * 13 + 2 = 54.
    deck.reserve(54);
    int id = 0;
    for (int suit : {Diamonds, Clubs, Hearts, Spades})
        for (int rank = kMinRank; rank <= kRankThree; ++rank)
            deck.push_back(MakeCard(suit, rank, id++));
    deck.push_back(MakeCard(0, kSmallJoker, id++));
    deck.push_back(MakeCard(0, kBigJoker, id++));
    return deck;
}

int FlagToIndex(int flag)
{
    // Example: 8 halves to 4, 2, 1, three halvings, so index 3. 0 and 1 give 0, and a flag with
    // several bits such as 6 goes by its highest bit (6, 3, 1 gives 1 halving... 6 → 3 → 1 is two
    // halvings, giving 2).
    int value = flag & 0x0F;
    int halvings = 0;
    while (value > 1) {
        value /= 2;
        ++halvings;
    }
    return halvings;
}

int FaceCodeOf(CardWord card)
{
    const int rank = RankOf(card);
    if (!IsValidRank(rank))
        return kCardBackCode;
    if (rank == kSmallJoker || rank == kBigJoker)
        return rank - 1; // jokers live in row 0 whatever flag they carry
    // The three (rank 16) is drawn as face 3. Example: the three of hearts gives 2 * 16 + 3 = 35,
    // and the 5 of spades gives 3 * 16 + 5 = 53.
    const int face = rank == kRankThree ? 3 : rank;
    return FlagToIndex(SuitFlagOf(card)) * 16 + face;
}

std::vector<int> SortHandOrder(CardWord* words, int count)
{
    if (!CountInRange(words, count))
        return {};
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;

    // Both jokers lead, in the order they were dealt. They are counted whatever their suit flag:
    // the server may flag a joker 0 or 1 and the hand must look the same either way.
    int small = 0;
    int big = 0;
    for (int i = 0; i < count; ++i) {
        small += RankOf(words[i]) == kSmallJoker;
        big += RankOf(words[i]) == kBigJoker;
    }
    int front = 0;
    // Jokers lead only when the hand holds exactly one of each. Any other joker count leaves them
    // to the key sort below.
    if (small == 1 && big == 1) {
        for (int i = 0; i < count; ++i) {
            const int rank = RankOf(words[i]);
            if (rank == kSmallJoker || rank == kBigJoker)
                Exchange(words, order, i, front++);
        }
    }

    // An exchange sort by HandKey, descending, starting after the jokers. Words with equal keys
    // (same rank and suit byte) need not keep their dealt order.
    for (int i = front; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (HandKey(words[i]) < HandKey(words[j]))
                Exchange(words, order, i, j);

    // Byte 2 is only ever a sort mark; none survives the sort.
    for (int i = 0; i < count; ++i)
        words[i] = static_cast<CardWord>(static_cast<std::uint32_t>(words[i]) & 0xFF00FFFFu);
    return order;
}

std::vector<int> GroupHandOrder(CardWord* words, int count)
{
    // The words are put in hand order first. The stable sort below then keeps hand order within
    // each group size.
    std::vector<int> order = SortHandOrder(words, count);
    if (order.empty())
        return order;
    std::array<int, kBigJoker + 1> held{};
    for (int i = 0; i < count; ++i)
        ++held[std::size_t(std::clamp(RankOf(words[i]), 0, kBigJoker))];
    const bool jokerPair = held[kSmallJoker] == 1 && held[kBigJoker] == 1;
    const auto groupSize = [&](CardWord w) {
        const int rank = std::clamp(RankOf(w), 0, kBigJoker);
        if (jokerPair && (rank == kSmallJoker || rank == kBigJoker))
            return 5; // the jokers' bomb leads, as in hand order
        // Capped at 4, so only the joker bomb (size 5) sorts ahead of four of a kind.
        return std::min(held[std::size_t(rank)], 4);
    };
    std::vector<int> slots(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        slots[std::size_t(i)] = i;
    // Example: hand order K 10 5 5 9 9 9 has sizes 1 1 2 2 3 3 3, so it becomes 9 9 9 5 5 K 10.
    std::stable_sort(slots.begin(), slots.end(),
                     [&](int a, int b) { return groupSize(words[a]) > groupSize(words[b]); });
    std::vector<CardWord> sorted(static_cast<std::size_t>(count));
    std::vector<int> from(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        sorted[std::size_t(i)] = words[slots[std::size_t(i)]];
        // Composes the two moves: slots points into the sorted hand, and order maps that back to
        // the caller's original index.
        from[std::size_t(i)] = order[std::size_t(slots[std::size_t(i)])];
    }
    std::copy(sorted.begin(), sorted.end(), words);
    return from;
}

std::vector<int> SortRevealedHandOrder(CardWord* words, int count)
{
    if (!CountInRange(words, count))
        return {};
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (RankOf(words[i]) < RankOf(words[j]))
                Exchange(words, order, i, j);
    // The first pass leaves ranks descending. This pass swaps only equal-rank words, so each
    // rank's run ends ordered by suit flag, high first, while the rank order stays intact.
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (RankOf(words[i]) == RankOf(words[j]) && SuitFlagOf(words[i]) < SuitFlagOf(words[j]))
                Exchange(words, order, i, j);
    return order;
}

void SortHand(CardWord* words, int count)
{
    // The ordering is discarded; only the words move.
    SortHandOrder(words, count);
}
void SortRevealedHand(CardWord* words, int count)
{
    SortRevealedHandOrder(words, count);
}

} // namespace rules
