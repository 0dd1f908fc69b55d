// Cards written as text: "Ks 10h 5d 3c 2s As SJ BJ" (suits s h c d; SJ/BJ the jokers, flag 0).
#pragma once

#include "rules/rules.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testcards
{

// Parses one token: the last character is the suit and the rest the face. J through A map to
// 11–14, 2 to 15 and 3 to 16, so 2 and 3 rank above the ace; 4 to 10 are their own rank.
inline rules::CardWord Card(const std::string& text, int id = 0)
{
    // Jokers are matched whole before any suit letter is read, and carry suit 0.
    if (text == "SJ")
        return rules::MakeCard(0, rules::kSmallJoker, id);
    if (text == "BJ")
        return rules::MakeCard(0, rules::kBigJoker, id);
    const std::string face = text.substr(0, text.size() - 1);
    int rank = 0;
    // A face that is neither a letter above nor a number makes std::stoi throw.
    if (face == "J")
        rank = 11;
    else if (face == "Q")
        rank = 12;
    else if (face == "K")
        rank = 13;
    else if (face == "A")
        rank = 14;
    else if (face == "2")
        rank = 15;
    else if (face == "3")
        rank = 16;
    else
        rank = std::stoi(face);
    int suit = 0;
    switch (text.back()) {
    case 'd':
        suit = rules::Diamonds;
        break;
    case 'c':
        suit = rules::Clubs;
        break;
    case 'h':
        suit = rules::Hearts;
        break;
    case 's':
        suit = rules::Spades;
        break;
    default:
        // An unknown suit letter throws, so a mistyped case fails loudly instead of making a card.
        throw std::invalid_argument(text);
    }
    return rules::MakeCard(suit, rank, id);
}

// Ids run 0, 1, 2, ... in the order written.
inline std::vector<rules::CardWord> Cards(const std::string& list)
{
    std::vector<rules::CardWord> cards;
    std::istringstream in(list);
    std::string token;
    // Splits on whitespace; each card's id is the vector size before its push.
    while (in >> token)
        cards.push_back(Card(token, static_cast<int>(cards.size())));
    return cards;
}

// Cards as the last play on the table keeps them: rank * 256 + suit flag.
inline std::vector<rules::CardWord> LastPlay(const std::string& list)
{
    // The ids Cards assigns are dropped by LastPlayWordOf, so equal cards become equal words.
    std::vector<rules::CardWord> cards = Cards(list);
    for (rules::CardWord& c : cards)
        c = rules::LastPlayWordOf(c);
    return cards;
}

inline std::string Names(const std::vector<rules::CardWord>& cards)
{
    // Indexed by rank: slots 0 to 3 are empty, 4 to 16 hold the faces in rank order, and 17 and 18
    // the jokers.
    static const char* const faces[] = {"",   "",  "",  "",  "4", "5", "6", "7",  "8", "9",
                                        "10", "J", "Q", "K", "A", "2", "3", "SJ", "BJ"};
    std::string out;
    for (rules::CardWord c : cards) {
        if (!out.empty())
            out += ' ';
        const int rank = rules::RankOf(c);
        // Ranks that IsValidRank rejects print as '?' instead of indexing the table.
        out += rules::IsValidRank(rank) ? faces[rank] : "?";
        // Jokers print without a suit letter; other cards add one from their suit flag, or '?' for
        // an unknown flag.
        if (rank < rules::kSmallJoker) {
            switch (rules::SuitFlagOf(c)) {
            case rules::Diamonds:
                out += 'd';
                break;
            case rules::Clubs:
                out += 'c';
                break;
            case rules::Hearts:
                out += 'h';
                break;
            case rules::Spades:
                out += 's';
                break;
            default:
                out += '?';
            }
        }
    }
    return out;
}

} // namespace testcards
