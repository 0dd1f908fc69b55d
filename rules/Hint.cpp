// The hint: candidate plays that beat the last play, and the lowest group to lead with.
#include "rules/rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <system_error>

namespace rules
{

namespace
{

// The hand's cards by rank. The slots of a rank are kept as a list rather than as "first slot
// and the ones after it", so a hand that is not grouped by rank still yields real cards of that
// rank and never a slot past the hand.
struct RankTable {
    // slots[rank] lists the hand slots of that rank in slot order; count[rank] says how many
    // entries are filled.
    std::array<std::array<int, kMaxSlots>, kMaxRank + 1> slots{};
    std::array<int, kMaxRank + 1> count{};

    // Returns 0 for an out-of-range rank, so steps may probe any rank without a bounds check.
    int H(int rank) const { return IsValidRank(rank) ? count[rank] : 0; }
    // Unchecked. Every caller reaches it only after H shows more than nth cards of that rank.
    int F(int rank, int nth = 0) const { return slots[rank][nth]; }
};

class CandidateList
{
public:
    // Each candidate is '#' followed by slots separated by spaces. Example: Add({3, 4}) then
    // Add({7}) gives "#3 4#7" with a count of 2.
    void Add(std::initializer_list<int> slots)
    {
        bool first = true;
        text_ += '#';
        for (int slot : slots) {
            if (!first)
                text_ += ' ';
            text_ += std::to_string(slot);
            first = false;
        }
        ++count_;
    }
    // Moves the text out, so it is meant to be called once, after the search.
    Hints Take() { return Hints{std::move(text_), count_}; }

private:
    std::string text_;
    int count_ = 0;
};

void PointTrioStep(const RankTable& h, CandidateList& out)
{
    // Uses the first slot of each point rank, in the order 5, 10, K, with no suit check.
    if (h.H(kRankFive) >= 1 && h.H(kRankTen) >= 1 && h.H(kRankKing) >= 1)
        out.Add({h.F(kRankFive), h.F(kRankTen), h.F(kRankKing)});
}

void JokerStep(const RankTable& h, CandidateList& out)
{
    // Offered only when the hand holds exactly one of each joker.
    if (h.H(kBigJoker) == 1 && h.H(kSmallJoker) == 1)
        out.Add({h.F(kSmallJoker), h.F(kBigJoker)});
}

void FourStep(const RankTable& h, int from, int to, CandidateList& out)
{
    // Only ranks held exactly four times, ascending, so lower fours are listed first.
    for (int r = from; r <= to; ++r)
        if (h.H(r) == 4)
            out.Add({h.F(r), h.F(r, 1), h.F(r, 2), h.F(r, 3)});
}

void BombSteps(const RankTable& h, CandidateList& out)
{
    // Bombs are always listed after the ordinary candidates, in the order point trio, joker pair,
    // fours.
    PointTrioStep(h, out);
    JokerStep(h, out);
    FourStep(h, kMinRank, kRankThree, out);
}

// First rank 4..16 the last play holds exactly `n` of; 0 when there is none.
int FirstRankHeld(const std::array<int, kMaxRank + 1>& last, int n)
{
    // Searches 4..16 only; jokers never count here.
    for (int t = kMinRank; t <= kRankThree; ++t)
        if (last[t] == n)
            return t;
    return 0;
}

void TripleCandidates(int lastType, const RankTable& h, int m, CandidateList& out)
{
    const int a = h.F(m), b = h.F(m, 1), c = h.F(m, 2);
    if (lastType == TripleWithOne) {
        // The kicker may be any other rank, jokers included, using its first slot: one candidate
        // per rank.
        for (int l = kMinRank; l <= kMaxRank; ++l)
            if (h.H(l) >= 1 && l != m)
                out.Add({a, b, c, h.F(l)});
        return;
    }
    if (lastType == TripleWithTwo) {
        // f must be held exactly once and g may be any other held rank. Two singletons therefore
        // appear twice, once in each order.
        for (int f = kMinRank; f <= kMaxRank; ++f) {
            if (h.H(f) != 1)
                continue;
            for (int g = kMinRank; g <= kMaxRank; ++g)
                if (h.H(g) >= 1 && g != m && g != f)
                    out.Add({a, b, c, h.F(f), h.F(g)});
        }
    }
    // TripleWithTwo and TripleWithPair both take a pair.
    for (int p = kMinRank; p <= kRankThree; ++p)
        if (h.H(p) >= 2 && p != m)
            out.Add({a, b, c, h.F(p), h.F(p, 1)});
}

bool CardsUsable(const CardWord* cards, int count)
{
    // Also rejects any invalid rank, which keeps the RankTable indexes below in range.
    if (count < 0 || count > kMaxSlots || (cards == nullptr && count != 0))
        return false;
    for (int i = 0; i < count; ++i)
        if (!IsValidRank(RankOf(cards[i])))
            return false;
    return true;
}

} // namespace

Hints FindHints(int lastType, int lastCount, const CardWord* lastCards, const CardWord* hand,
                int handCount)
{
    if (lastType < Single || lastType > FourOfAKind)
        return {};
    if (!CardsUsable(lastCards, lastCount) || !CardsUsable(hand, handCount))
        return {};

    RankTable h;
    // Every rank here is valid (checked above). No rank can hold more than handCount <= 33 slots,
    // so the fixed slot rows suffice.
    for (int slot = 0; slot < handCount; ++slot) {
        const int rank = RankOf(hand[slot]);
        h.slots[rank][h.count[rank]++] = slot;
    }
    std::array<int, kMaxRank + 1> last{};
    for (int i = 0; i < lastCount; ++i)
        ++last[RankOf(lastCards[i])];

    // k, the rank of the last play's first card, is needed by the types that are beaten by rank.
    const bool needsK =
        lastType == Single || lastType == Pair || lastType == Triple || lastType == FourOfAKind;
    if (needsK && lastCount < 1)
        return {};
    // For these types the first card in hand order holds the key. Example: a last pair of 9 9
    // gives k = 9, and pairs of 10..16 are searched.
    const int k = lastCount >= 1 ? RankOf(lastCards[0]) : 0;

    CandidateList out;
    switch (lastType) {
    case Single:
        // A single may be answered by a joker, since the search runs up to kMaxRank. Pairs and
        // triples stop at 16.
        for (int r = k + 1; r <= kMaxRank; ++r)
            if (h.H(r) >= 1)
                out.Add({h.F(r)});
        BombSteps(h, out);
        break;
    case Pair:
        for (int r = k + 1; r <= kRankThree; ++r)
            if (h.H(r) >= 2)
                out.Add({h.F(r), h.F(r, 1)});
        BombSteps(h, out);
        break;
    case Triple:
        // Requires exactly three held, so a rank held four times is not split into a triple.
        for (int r = k + 1; r <= kRankThree; ++r)
            if (h.H(r) == 3)
                out.Add({h.F(r), h.F(r, 1), h.F(r, 2)});
        BombSteps(h, out);
        break;
    case TripleWithOne:
    case TripleWithTwo:
    case TripleWithPair:
        // Example: a last play of 8 8 8 4 gives t = 8, and triples of 9..16 in the hand are tried.
        if (const int t = FirstRankHeld(last, 3)) {
            for (int m = t + 1; m <= kRankThree; ++m)
                if (h.H(m) == 3)
                    TripleCandidates(lastType, h, m, out);
        }
        BombSteps(h, out);
        break;
    case FourWithOne:
        if (const int t = FirstRankHeld(last, 4)) {
            for (int e = t + 1; e <= kRankThree; ++e) {
                if (h.H(e) != 4)
                    continue;
                for (int l = kMinRank; l <= kMaxRank; ++l)
                    if (h.H(l) >= 1 && l != e)
                        out.Add({h.F(e), h.F(e, 1), h.F(e, 2), h.F(e, 3), h.F(l)});
            }
        }
        BombSteps(h, out);
        break;
    case PointTrio:
        // A plain point trio is answered by every K, 10, 5 combination that shares one suit byte,
        // added in K 10 5 order, then by the higher bomb types.
        for (int i = 0; i < h.H(kRankKing); ++i) {
            const int a = h.F(kRankKing, i);
            for (int j = 0; j < h.H(kRankTen); ++j) {
                const int b = h.F(kRankTen, j);
                if (SuitByteOf(hand[b]) != SuitByteOf(hand[a]))
                    continue;
                for (int n = 0; n < h.H(kRankFive); ++n) {
                    const int c = h.F(kRankFive, n);
                    if (SuitByteOf(hand[c]) == SuitByteOf(hand[b]))
                        out.Add({a, b, c});
                }
            }
        }
        JokerStep(h, out);
        FourStep(h, kMinRank, kRankThree, out);
        break;
    case PointTrioSuited:
        JokerStep(h, out);
        FourStep(h, kMinRank, kMaxRank, out);
        break;
    case JokerPair:
        // Only fours outrank the joker pair.
        FourStep(h, kMinRank, kRankThree, out);
        break;
    case FourOfAKind:
        // Only a higher four answers a four, with no other bomb type.
        FourStep(h, k + 1, kRankThree, out);
        break;
    default:
        break;
    }
    return out.Take();
}

std::vector<int> LeadHint(const CardWord* hand, int handCount)
{
    if (handCount < 1 || handCount > kMaxSlots || hand == nullptr)
        return {};
    const int last = handCount - 1;
    // In hand order the last slot holds the lowest card. The group grows leftward over equal ranks
    // and stops at eight slots (last - first reaches 7). Example: a hand ending 4 4 gives its last
    // two slots.
    const int rank = RankOf(hand[last]);
    if (!IsValidRank(rank))
        return {};
    int first = last;
    while (first > 0 && last - first < 7 && RankOf(hand[first - 1]) == rank)
        --first;
    std::vector<int> slots;
    for (int i = first; i <= last; ++i)
        slots.push_back(i);
    return slots;
}

std::vector<int> HintCandidate(const std::string& text, int index)
{
    if (index < 0)
        return {};
    // Part 0 is the empty text before the first '#'.
    std::size_t start = 0;
    // Skips index + 1 '#' signs. Example: "#3 4#7" with index 1 starts just after the second '#',
    // giving {7}.
    for (int part = 0; part <= index; ++part) {
        start = text.find('#', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    // The candidate ends at the next '#' or at the end of the text.
    const std::size_t end = std::min(text.find('#', start), text.size());

    std::vector<int> slots;
    const char* p = text.data() + start;
    const char* stop = text.data() + end;
    while (p < stop) {
        int slot = -1;
        const auto [next, ec] = std::from_chars(p, stop, slot);
        // Rejects a failed parse, a negative slot and any slot of 33 or more.
        if (ec != std::errc() || slot < 0 || slot >= kMaxSlots)
            return {};
        slots.push_back(slot);
        p = next;
        if (p < stop) {
            // Only single spaces may separate numbers. Any other character, or a second space,
            // makes the text malformed.
            if (*p != ' ')
                return {};
            ++p;
        }
    }
    return slots;
}

} // namespace rules
