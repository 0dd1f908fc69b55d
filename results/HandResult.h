// The end of a hand: scores, coins, levels, revealed hands and the continue countdown.
#pragma once

#include "audio/Forward.h"
#include "results/Namespace.h"
#include "rules/rules.h"
#include "table/Forward.h"
#include "wire/HandlerStatus.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace wire
{
struct Packet;
}

namespace tolvane::results
{

struct ResultsParts;
struct ResultsState;

// What one seat's result shows besides the record board's lines.
struct SeatResultView {
    int Position = 0;
    // The cards another seat still held, face up at its place (sorted, with their images).
    int RevealCount = 0;
    std::array<rules::CardWord, 33> Revealed{};
    std::array<std::int16_t, 33> Pictures{};
    int AnchorX = 0;
    int AnchorY = 0;
    std::uint8_t FaultySign = 0; // a final score's sign byte other than 1 or 2 (0: none)
    bool SignFault = false;
    QString Grade;        // the hero board's line
    QString SessionTotal; // the hero board's running total
    int Level = 0;        // 1..40 a new level name; 0 none
    QString Cash;
};
// What a hand result shows: with the fourth packet, the whole page.
struct HandResultView {
    bool Complete = false;
    std::array<QStringList, 8> Lines; // the record board's lists 0..7
    std::vector<SeatResultView> Seats;
    QString HandNumber; // the hero board's hand column
    bool RecordBoard = false;
    bool ContinueCountdown = false; // the continue call, its button and clock; never a spectator's
    bool OwnWin = false;
};

// HandResult (9) in its two steps: the records (the first three packets kept; the fourth scores
// the whole hand), then the controls, the sound and the hand record file, all four at once.
wire::HandlerStatus DecideHandResult(ResultsState& results, TableState& t, PumpState& pump,
                                     const wire::Packet& p, HandResultView& view);
void ShowHandResult(ResultsParts& results, AudioParts& audio, TableForm& f,
                    const HandResultView& view);

// Forgets result packets of an unfinished hand (the hand clear).
void ClearHandResults(ResultsParts& results);
// Back to a new table: no packets kept, stake 0, running totals 0 (the table reset).
void ResetResults(ResultsParts& results);

} // namespace tolvane::results
