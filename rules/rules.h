// Cards, hand order, combinations, comparison and hints. Plain C++ shared by client and server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rules {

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

int FlagToIndex(int flag);
int FaceCodeOf(CardWord card);
void SortHand(CardWord* words, int count);         // the own hand's order after the deal
void SortRevealedHand(CardWord* words, int count); // another seat's revealed hand
int ClassifyPlay(int count, const CardWord* cards); // type code 0..11
bool BeatsLastPlay(const CardWord* newCards, int newCount, int newType, const CardWord* lastCards,
                   int lastCount, int lastType);
struct Hints {
    std::string text; // the "#3 4 5 11#..." candidate text
    int count = 0;
};
Hints FindHints(int lastType, int lastCount, const CardWord* lastCards, const CardWord* hand,
                int handCount); // hand in slot order
std::vector<int> LeadHint(const CardWord* hand, int handCount); // slots to raise

} // namespace rules
