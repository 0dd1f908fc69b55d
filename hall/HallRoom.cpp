/*
 * Keeps a five-state record of the user's own seat. take() moves Free to Launching, or to
 * Connecting when a client is already running. The client's posted codes then advance it to Seated
 * and Playing. A restore system command, or the end of the client process, returns it to Free
 * through leave(). Every handler returns the line to show the user, or an empty string when the
 * event deserves none, and the hall passes that string on without checking it.
 */
#include "hall/HallRoom.h"

#include "hall/Namespace.h"
#include "platform/WindowMessages.h"

namespace tolvane::hall
{

namespace
{

// The codes the client posts to the hall window that onClientMessage tells apart. Any other code
// is ignored.
constexpr quint32 ClientConnectingOrRefused = 22;
constexpr quint32 ClientLoggedIn = 771;
constexpr quint32 ClientIdle = 1024;
constexpr quint32 ClientInGame = 1125;
constexpr quint32 ClientLoginPending = 1126;
constexpr quint32 ClientHandStarted = 1127;

} // namespace

// Refuses while a seat is already held, so two seats can never be taken at once. For example,
// take(true, 5) from Free gives Connecting with table 5. take(false) gives Launching with table 0,
// meaning the server chooses.
bool HallRoom::take(bool clientRunning, quint32 table)
{
    if (status_ != Status::Free)
        return false;
    chosenTable_ = table;
    status_ = clientRunning ? Status::Connecting : Status::Launching;
    return true;
}

void HallRoom::leave()
{
    status_ = Status::Free;
    chosenTable_ = 0;
}

QString HallRoom::onClientMessage(quint32 msg, quint32 wParam)
{
    // While Free, nothing the client posts changes the state or produces a line.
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
        // Only the start of a seat advances on this code. From Seated or Playing it changes
        // nothing.
        if (status_ == Status::Launching || status_ == Status::Connecting) {
            status_ = Status::Connecting;
            return QStringLiteral("正在连接游戏服务器…");
        }
        return {};
    case ClientLoginPending:
        return {};
    case ClientLoggedIn:
        // Counts only while the seat is still starting. For example, with chosenTable_ 3 the line
        // reads "已在3号桌入座". With 0, where the server placed the user, it reads "已入座".
        if (status_ == Status::Launching || status_ == Status::Connecting) {
            status_ = Status::Seated;
            return chosenTable_ ? QStringLiteral("已在%1号桌入座").arg(chosenTable_)
                                : QStringLiteral("已入座");
        }
        return {};
    // These two codes set Playing from any state except Free, even from Launching, skipping
    // Seated.
    case ClientHandStarted:
        status_ = Status::Playing;
        return QStringLiteral("牌局开始");
    case ClientInGame:
        status_ = Status::Playing;
        return {};
    // This code only brings a finished hand back to Seated. In any other state it changes nothing.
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
    // A client that ends while the user sits nowhere produces no line.
    if (status_ == Status::Free)
        return {};
    leave();
    return QStringLiteral("游戏窗口已关闭");
}

// Free maps to an empty string, which callers use to blank their label.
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
