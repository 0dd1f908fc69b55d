/*
 * Defines FlagToIndex, FaceCodeOf, both hand sorts, ClassifyPlay, BeatsLastPlay, FindHints and
 * LeadHint with bodies that ignore their arguments and return 0, false, NoCombination, nothing or
 * an empty result.
 */
#include "rules/rules.h"

namespace rules {

int FlagToIndex(int) { return 0; }
int FaceCodeOf(CardWord) { return 0; }
void SortHand(CardWord*, int) {}
void SortRevealedHand(CardWord*, int) {}
int ClassifyPlay(int, const CardWord*) { return NoCombination; }
bool BeatsLastPlay(const CardWord*, int, int, const CardWord*, int, int) { return false; }
Hints FindHints(int, int, const CardWord*, const CardWord*, int) { return {}; }
std::vector<int> LeadHint(const CardWord*, int) { return {}; }

} // namespace rules
