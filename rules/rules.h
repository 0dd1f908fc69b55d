// Cards, hand order, combinations, comparison and hints. Plain C++ shared by client and server.
//
// Every function takes untrusted input: counts outside 0..kMaxSlots, ranks outside 4..18 and suit
// bytes of any value give a plain "no" (type 0, false, no hint, no change) and never read past
// `count` words. A null pointer is fine with a count of 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rules
{

using CardWord = std::int32_t; // byte 0 suit flag, 1 rank, 2 sort class, 3 card id

// Combination type codes; 8..11 are bombs.
enum PlayType : int {
    NoCombination = 0,
    Single = 1,
    Pair = 2,
    Triple = 3,
    TripleWithOne = 4,
    TripleWithTwo = 5,
    TripleWithPair = 6,
    FourWithOne = 7,
    PointTrio = 8,
    PointTrioSuited = 9,
    JokerPair = 10,
    FourOfAKind = 11,
};

// Suit flags (byte 0). Jokers carry 0 or 1.
enum SuitFlag : int { Diamonds = 1, Clubs = 2, Hearts = 4, Spades = 8 };

constexpr int kMinRank = 4;   // the 4
constexpr int kMaxRank = 18;  // the big joker
constexpr int kRankKing = 13; // K, 10 and 5 are the point cards
constexpr int kRankTen = 10;
constexpr int kRankFive = 5;
constexpr int kRankThree = 16; // the highest ordinary card
constexpr int kSmallJoker = 17;
constexpr int kBigJoker = 18;
constexpr int kMaxSlots = 33; // slots of a seat's hand; also the largest count any function takes
constexpr int kCardBackCode = 18;

// --- Card words -------------------------------------------------------------------------------

CardWord MakeCard(int suitFlag, int rank, int cardId); // each field truncated to its byte
int SuitByteOf(CardWord card);  // byte 0 as a whole; suits are compared on this
int SuitFlagOf(CardWord card);  // low four bits of byte 0
int RankOf(CardWord card);      // byte 1
int SortClassOf(CardWord card); // byte 2
int CardIdOf(CardWord card);    // byte 3, what the server knows the card by
bool IsValidRank(int rank);     // 4..18
int PointsOf(CardWord card);    // 5 for a 5, 10 for a 10 or a K, 0 otherwise
// rank * 256 + suit flag: the form the last play on the table is kept in (no sort class, no id).
CardWord LastPlayWordOf(CardWord card);
// The 54 cards, ids 0..53: four suits of 4..16 and then the small and the big joker (suit flag 0).
std::vector<CardWord> NewDeck();

// Seat or suit flag (1, 2, 4, 8) → 0..3 by halving; only the low four bits are read, so the
// result is always 0..3 and may index a four-entry array.
int FlagToIndex(int flag);
// Face picture code: suit row * 16 + face rank (3 for the three, 16/17 for the jokers, which are
// always row 0). A rank outside 4..18 gives the card back, kCardBackCode.
int FaceCodeOf(CardWord card);

// --- Hand order -------------------------------------------------------------------------------

// The own hand's order after the deal: both jokers first (when the hand holds both), then Ks, 10s
// and 5s, then the rest from high to low; one rank runs spades, hearts, clubs, diamonds.
// Only the words move; byte 2 is 0 in every word afterwards. Counts outside 0..33: no change.
void SortHand(CardWord* words, int count);
// Another seat's revealed hand: rank high to low, then suit flag high to low.
void SortRevealedHand(CardWord* words, int count);
// The same sorts, also returning where each word came from: result[newIndex] = oldIndex, so a
// caller can carry per-slot data (raised height, picture) along with the words. Empty when the
// count is out of range (and then nothing moved).
std::vector<int> SortHandOrder(CardWord* words, int count);
std::vector<int> SortRevealedHandOrder(CardWord* words, int count);
// The hand grouped by count: both jokers first (when the hand holds both), then the ranks held
// four or more times, three times, twice, once; within a group size, hand order (SortHand).
// Returns where each word came from, as SortHandOrder.
std::vector<int> GroupHandOrder(CardWord* words, int count);

// --- Combinations and comparison --------------------------------------------------------------

// Type code 0..11 of cards given in hand order (cards of one rank side by side, K 10 5 in that
// order). Positional: the same cards in another order may be NoCombination.
int ClassifyPlay(int count, const CardWord* cards);
bool IsBomb(int type);         // 8..11
int CardCountOfType(int type); // cards a combination of this type has; 0 for an unknown type
// Does the new play beat the last one? Reads only rank bytes. False when lastType is 0 (the
// caller accepts any combination then) or any input is out of range.
bool BeatsLastPlay(const CardWord* newCards, int newCount, int newType, const CardWord* lastCards,
                   int lastCount, int lastType);
// The whole legality check of a play: its type when it is a combination and either lastType is
// 0 or it beats the last play, otherwise 0.
int CheckPlay(const CardWord* cards, int count, const CardWord* lastCards, int lastCount,
              int lastType);

// --- Hints ------------------------------------------------------------------------------------

struct Hints {
    std::string text; // the "#3 4 5 11#..." candidate text
    int count = 0;
};
// Candidates that beat the last play, in search order. No candidate for lastType 0 or bad input.
Hints FindHints(int lastType, int lastCount, const CardWord* lastCards, const CardWord* hand,
                int handCount);                                 // hand in slot order
std::vector<int> LeadHint(const CardWord* hand, int handCount); // slots to raise, ascending
// The slots of candidate `index` (0-based) of a hint text; empty when there is no such candidate
// or the text is malformed.
std::vector<int> HintCandidate(const std::string& text, int index);

} // namespace rules
