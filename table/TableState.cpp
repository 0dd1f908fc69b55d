/*
 * Maps server seat flags to screen positions and resets seat and table records, writing only the
 * model and leaving the controls to other routines. ClearTableRecords sets the same play anchors,
 * hand base line and hand left edge as BuildPlayArea, so changing one set of numbers means
 * changing both.
 */
#include "table/Namespace.h"
#include "table/TableState.h"

#include <QtMath>

namespace tolvane::table
{

int PositionOf(const TableState& state, int flag)
{
    return PositionOfFlag(state.Seats[0].SeatFlag, flag);
}

int PositionOfFlag(int ownFlag, int flag)
{
    // Only the low four bits of each flag are used.
    const int own = rules::FlagToIndex(ownFlag & 0x0F);
    // Adding 4 keeps the sum from going negative: a flag with index 0, seen from own index 2,
    // gives (0 + 4 - 2) % 4 = 2, the top position.
    return (rules::FlagToIndex(flag & 0x0F) + 4 - own) % 4;
}

void ClearSeatRecord(TableState& state, int position)
{
    // An out-of-range position leaves the state untouched.
    if (position < 0 || position >= SeatCount)
        return;
    SeatRecord& seat = state.Seats[std::size_t(position)];
    seat.Account.clear();
    seat.NameShown = false;
    seat.ReadyShown = false;
    SeatProfile& p = state.Profiles[std::size_t(position)];
    p.Nickname.clear();
    p.Avatar.clear();
    p.Region.clear();
    p.LevelName.clear();
    p.Sex = 0;
    p.ScorePoints = 0;
    p.Credit = 0;
    p.Coins = 0;
    p.SpareCounts = {};
    p.Logins = 0;
    p.Drops = 0;
    p.Wins = 0;
    p.Losses = 0;
}

void ClearTableRecords(TableState& t, double x, double y)
{
    const auto scaled = [](double design, double scale) {
        // Rounds to the nearest pixel, then narrows to 16 bits.
        return std::int16_t(qRound(design * scale));
    };
    const struct {
        double x, y, x2, y2;
    } anchors[SeatCount] = {
        {500, 430, 0, 0}, {170, 300, 100, 280}, {300, 195, 600, 280}, {550, 300, 250, 280}};
    for (int p = 0; p < SeatCount; ++p) {
        SeatRecord& seat = t.Seats[std::size_t(p)];
        seat.PlayAnchorX = scaled(anchors[p].x, x);
        seat.PlayAnchorY = scaled(anchors[p].y, y);
        // The own seat's second anchor keeps whatever value it had.
        if (p > 0) {
            seat.SecondAnchorX = scaled(anchors[p].x2, x);
            seat.SecondAnchorY = scaled(anchors[p].y2, y);
        }
    }
    t.HandLeft = scaled(250, x);
    t.HandBaseLine = scaled(565, y);
    for (SeatRecord& seat : t.Seats) {
        seat.HandCount = 0;
        seat.FinishValue = 0;
    }
    for (auto& cards : t.TableCards)
        cards.fill(0);
    for (auto& cards : t.PreviousTableCards)
        cards.fill(0);
    t.TurnMessages = 0;
    t.HandGrouped = false;
    t.ReconnectAttempts = 0;
}

} // namespace tolvane::table
