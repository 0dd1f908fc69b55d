// Which combination a selection in hand order forms.
#include "rules/rules.h"

namespace rules
{

namespace
{

bool SameRankRun(const CardWord* cards, int first, int last)
{
    // A run of a single position is always true.
    for (int i = first + 1; i <= last; ++i)
        if (RankOf(cards[i]) != RankOf(cards[first]))
            return false;
    return true;
}

} // namespace

int ClassifyPlay(int count, const CardWord* cards)
{
    if (count < 1 || count > 5 || cards == nullptr)
        return NoCombination;
    int r[5] = {};
    for (int i = 0; i < count; ++i) {
        r[i] = RankOf(cards[i]);
        // One rank outside 4..18 rejects the whole selection.
        if (!IsValidRank(r[i]))
            return NoCombination;
    }

    switch (count) {
    case 1:
        return Single;
    case 2:
        if (r[0] == r[1])
            return Pair;
        // Two different ranks form JokerPair only when both are 17 or above, that is, one small
        // and one big joker. Two equal jokers are already a Pair.
        return r[0] >= kSmallJoker && r[1] >= kSmallJoker ? JokerPair : NoCombination;
    case 3:
        if (SameRankRun(cards, 0, 2))
            return Triple;
        // Only K, 10, 5 in exactly this order count. The suited check compares the whole of byte
        // 0.
        if (r[0] == kRankKing && r[1] == kRankTen && r[2] == kRankFive) {
            const int s = SuitByteOf(cards[0]);
            return SuitByteOf(cards[1]) == s && SuitByteOf(cards[2]) == s ? PointTrioSuited
                                                                          : PointTrio;
        }
        return NoCombination;
    case 4:
        if (SameRankRun(cards, 0, 3))
            return FourOfAKind;
        // Three alike at either end, plus one other card.
        return SameRankRun(cards, 0, 2) || SameRankRun(cards, 1, 3) ? TripleWithOne : NoCombination;
    default: // five
        // Four alike is tested before the triples, so 7 7 7 7 9 is FourWithOne, never a triple
        // form.
        if (SameRankRun(cards, 1, 4) || SameRankRun(cards, 0, 3))
            return FourWithOne;
        if (SameRankRun(cards, 0, 2))
            return r[3] == r[4] ? TripleWithPair : TripleWithTwo;
        if (SameRankRun(cards, 1, 3))
            return TripleWithTwo;
        if (SameRankRun(cards, 2, 4))
            return r[0] == r[1] ? TripleWithPair : TripleWithTwo;
        return NoCombination;
    }
}

bool IsBomb(int type)
{
    // The bomb codes 8..11 are contiguous.
    return type >= PointTrio && type <= FourOfAKind;
}

int CardCountOfType(int type)
{
    switch (type) {
    case Single:
        return 1;
    case Pair:
    case JokerPair:
        return 2;
    case Triple:
    case PointTrio:
    case PointTrioSuited:
        return 3;
    case TripleWithOne:
    case FourOfAKind:
        return 4;
    case TripleWithTwo:
    case TripleWithPair:
    case FourWithOne:
        return 5;
    default:
        return 0;
    }
}

} // namespace rules
