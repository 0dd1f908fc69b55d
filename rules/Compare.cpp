// Whether a play beats the last play on the table.
#include "rules/rules.h"

namespace rules
{

namespace
{

bool RunOfOneRank(const CardWord* cards, int count, int first, int last)
{
    // Rejects runs reaching past count, so a key is never read outside the cards given.
    if (last >= count)
        return false;
    for (int i = first + 1; i <= last; ++i)
        if (RankOf(cards[i]) != RankOf(cards[first]))
            return false;
    return true;
}

// Rank of the key card, found by position in cards given in hand order; -1 when there is none.
// `rule` is the type whose table row applies (a TripleWithPair against a TripleWithTwo uses
// TripleWithTwo's row).
int KeyRank(const CardWord* cards, int count, int rule)
{
    int key = -1;
    auto runAt = [&](int first, int length) {
        return RunOfOneRank(cards, count, first, first + length - 1);
    };
    switch (rule) {
    case Single:
    case Pair:
    case Triple:
    case FourOfAKind:
        // For these same-rank types the first card carries the key.
        key = count >= 1 ? 0 : -1;
        break;
    case TripleWithOne:
        // Positions are tried in order and the first three-alike run found is the key.
        key = runAt(0, 3) ? 0 : runAt(1, 3) ? 1 : -1;
        break;
    case TripleWithTwo:
        key = runAt(0, 3) ? 0 : runAt(1, 3) ? 1 : runAt(2, 3) ? 2 : -1;
        break;
    case TripleWithPair:
        // For a triple with a pair, the triple sits at the front or the back, with the pair
        // filling the other two slots.
        key = runAt(0, 3) ? 0 : runAt(2, 3) ? 2 : -1;
        break;
    case FourWithOne:
        key = runAt(0, 4) ? 0 : runAt(1, 4) ? 1 : -1;
        break;
    default:
        break;
    }
    if (key < 0)
        return -1;
    const int rank = RankOf(cards[key]);
    return IsValidRank(rank) ? rank : -1;
}

bool HigherKey(const CardWord* newCards, int newCount, const CardWord* lastCards, int lastCount,
               int rule)
{
    const int newKey = KeyRank(newCards, newCount, rule);
    const int lastKey = KeyRank(lastCards, lastCount, rule);
    // Strictly higher: equal keys do not beat, and a missing key (-1) on either side gives false.
    return newKey >= 0 && lastKey >= 0 && newKey > lastKey;
}

bool Usable(const CardWord* cards, int count)
{
    return count >= 0 && count <= kMaxSlots && (cards != nullptr || count == 0);
}

} // namespace

bool BeatsLastPlay(const CardWord* newCards, int newCount, int newType, const CardWord* lastCards,
                   int lastCount, int lastType)
{
    if (!Usable(newCards, newCount) || !Usable(lastCards, lastCount))
        return false;
    if (newType < Single || newType > FourOfAKind || lastType < Single || lastType > FourOfAKind)
        return false;

    // Against a bomb, only a higher bomb type wins, or a four of a kind of higher rank. Example:
    // JokerPair (10) beats PointTrioSuited (9) but not FourOfAKind. Two point trios of the same
    // type never beat each other.
    if (IsBomb(lastType)) {
        if (newType == FourOfAKind && lastType == FourOfAKind)
            return HigherKey(newCards, newCount, lastCards, lastCount, FourOfAKind);
        return IsBomb(newType) && newType > lastType;
    }
    // Any bomb beats any non-bomb.
    if (IsBomb(newType))
        return true;

    switch (lastType) {
    case Triple:
        return newType == Triple && newCount == lastCount &&
               HigherKey(newCards, newCount, lastCards, lastCount, Triple);
    case TripleWithTwo:
        // A triple with a pair may answer a triple with two. Both are keyed with TripleWithTwo's
        // row, which finds the triple at position 0, 1 or 2.
        return (newType == TripleWithTwo || newType == TripleWithPair) &&
               HigherKey(newCards, newCount, lastCards, lastCount, TripleWithTwo);
    default:
        // Every other type must be matched exactly. Example: the pair 7 7 beats 6 6 because 7 > 6.
        return newType == lastType && HigherKey(newCards, newCount, lastCards, lastCount, lastType);
    }
}

int CheckPlay(const CardWord* cards, int count, const CardWord* lastCards, int lastCount,
              int lastType)
{
    // Classifies the play first. With no last play (type 0), any combination is legal.
    const int type = ClassifyPlay(count, cards);
    if (type == NoCombination)
        return NoCombination;
    if (lastType == NoCombination)
        return type;
    return BeatsLastPlay(cards, count, type, lastCards, lastCount, lastType) ? type : NoCombination;
}

} // namespace rules
