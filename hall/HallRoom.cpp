#include "hall/HallRoom.h"

#include "hall/Namespace.h"
#include "platform/WindowMessages.h"

namespace tolvane::hall
{

namespace
{

constexpr quint32 ClientConnectingOrRefused = 22;
constexpr quint32 ClientLoggedIn = 771;
constexpr quint32 ClientIdle = 1024;
constexpr quint32 ClientInGame = 1125;
constexpr quint32 ClientLoginPending = 1126;
constexpr quint32 ClientHandStarted = 1127;

} // namespace

HallRoom::HallRoom(const QString& playerName) : player_(playerName)
{
    // The regulars of this stand-in room: someone waiting at table 2, a full table 3 playing,
    // one player at table 4. Table 1 is free for the user.
    others_[1] = {QStringLiteral("清风"), QString(), QStringLiteral("小雨"), QString()};
    others_[2] = {QStringLiteral("老张"), QStringLiteral("阿强"), QStringLiteral("月儿"),
                  QStringLiteral("大刘")};
    others_[3] = {QString(), QStringLiteral("棋圣"), QString(), QString()};
    othersPlaying_[2] = true;
}

bool HallRoom::validSeat(int table, int seat) const
{
    return table >= 0 && table < TableCount && seat >= 0 && seat < SeatsPerTable;
}

QString HallRoom::occupant(int table, int seat) const
{
    if (!validSeat(table, seat))
        return {};
    if (isOwn(table, seat))
        return player_;
    return others_[std::size_t(table)][std::size_t(seat)];
}

bool HallRoom::isOwn(int table, int seat) const
{
    return status_ != Status::Free && table == ownTable_ && seat == ownSeat_;
}

bool HallRoom::isPlaying(int table) const
{
    if (table < 0 || table >= TableCount)
        return false;
    return othersPlaying_[std::size_t(table)] || (table == ownTable_ && status_ == Status::Playing);
}

bool HallRoom::firstFreeSeat(int& table, int& seat) const
{
    for (int t = 0; t < TableCount; ++t)
        for (int s = 0; s < SeatsPerTable; ++s)
            if (isFree(t, s)) {
                table = t;
                seat = s;
                return true;
            }
    return false;
}

bool HallRoom::take(int table, int seat, bool clientRunning)
{
    if (status_ != Status::Free || !isFree(table, seat))
        return false;
    ownTable_ = table;
    ownSeat_ = seat;
    status_ = clientRunning ? Status::Connecting : Status::Launching;
    return true;
}

void HallRoom::leave()
{
    status_ = Status::Free;
    ownTable_ = -1;
    ownSeat_ = -1;
}

QString HallRoom::onClientMessage(quint32 msg, quint32 wParam)
{
    if (status_ == Status::Free)
        return {};
    if (msg == WM_SYSCOMMAND) {
        // The client hands its window back when it leaves the table (or fails to stay); the
        // restore of a client still starting is only its check that the hall is there.
        if ((wParam & 0xFFF0) != SC_RESTORE || status_ == Status::Launching)
            return {};
        leave();
        return QStringLiteral("您已离开游戏桌");
    }
    switch (msg) {
    case ClientConnectingOrRefused:
        if (status_ == Status::Launching || status_ == Status::Connecting) {
            status_ = Status::Connecting;
            return QStringLiteral("正在连接游戏服务器…");
        }
        return {};
    case ClientLoginPending:
        return {};
    case ClientLoggedIn:
        if (status_ == Status::Launching || status_ == Status::Connecting) {
            status_ = Status::Seated;
            return QStringLiteral("已在%1号桌入座").arg(ownTable_ + 1);
        }
        return {};
    case ClientHandStarted:
        status_ = Status::Playing;
        return QStringLiteral("牌局开始");
    case ClientInGame:
        status_ = Status::Playing;
        return {};
    case ClientIdle:
        if (status_ == Status::Playing)
            status_ = Status::Seated;
        return {};
    default:
        return {};
    }
}

QString HallRoom::onClientEnded()
{
    if (status_ == Status::Free)
        return {};
    leave();
    return QStringLiteral("游戏窗口已关闭");
}

QString HallRoom::statusText(Status status)
{
    switch (status) {
    case Status::Launching:
        return QStringLiteral("正在启动…");
    case Status::Connecting:
        return QStringLiteral("连接中…");
    case Status::Seated:
        return QStringLiteral("已入座");
    case Status::Playing:
        return QStringLiteral("游戏中");
    case Status::Free:
        break;
    }
    return {};
}

} // namespace tolvane::hall
