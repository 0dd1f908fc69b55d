#include "table/TableState.h"

int PositionOf(const TableState& state, int flag)
{
    return PositionOfFlag(state.Seats[0].SeatFlag, flag);
}

int PositionOfFlag(int ownFlag, int flag)
{
    const int own = rules::FlagToIndex(ownFlag & 0x0F);
    return (rules::FlagToIndex(flag & 0x0F) + 4 - own) % 4;
}

void ClearSeatRecord(TableState& state, int position)
{
    if (position < 0 || position >= SeatCount)
        return;
    state.Seats[std::size_t(position)].Account.clear();
    PlayerProfile& p = state.Profiles[std::size_t(position)];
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
