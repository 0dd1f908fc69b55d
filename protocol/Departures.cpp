#include "protocol/Departures.h"

#include "chat/ChatParts.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "lobby/OtherExitWindow.h"
#include "lobby/TableClear.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "platform/WindowOps.h"
#include "protocol/SeatView.h"
#include "results/RecordWindows.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "table/PumpTimer.h"
#include "table/TableForm.h"
#include "wire/ServerMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTime>
#include <QTimer>

namespace
{

enum DepartureKind : std::uint8_t { NoAction = 0, RanAway = 1, NoActionToo = 2 };

QString TimeStamp()
{
    const QTime now = QTime::currentTime();
    return QStringLiteral("%1:%2:%3").arg(now.hour()).arg(now.minute()).arg(now.second());
}

void SetSystemLine(TableForm& f, const QString& line)
{
    f.Sysmsg.With(0, [&](platform::ListBoxControl& l) {
        l.Clear();
        l.AddItem(line);
    });
}

// The table holds still before the notice: no packet is dispatched (the pump is stopped and
// socket reads wait) and no input is taken. Unlike a plain sleep, the windows still repaint.
void HoldTable(TableForm& f)
{
    const bool pumping = PumpRunning(f);
    StopPump(f);
    const QDeadlineTimer deadline(qMax(0, DeparturePauseMs));
    QTimer wake;
    wake.start(20);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::WaitForMoreEvents);
    if (pumping)
        StartPump(f);
}

void EndSpectating(TableForm& f)
{
    platform::ShowMessageBox(&f, QStringLiteral("有用户退出，旁观结束！"), QString(),
                             platform::MessageButtons::Ok);
    platform::ExitProgram(0);
}

// Sub-type 1: byte 6 holds the seats still present; the one missing bit is the runaway.
void OnRunAway(LobbyParts& lobby, ResultsParts& results, TableForm& f, int present)
{
    if (present == 15)
        return;
    const int d = PositionOf(f.Table, 15 - present);
    f.Pump.ContinueCountdown.Clear();
    f.Table.InGame = false;
    if (d == 0) {
        f.Winsock1->Close();
        platform::ExitProgram(0);
        return;
    }
    f.Table.TableCleared = false;
    --f.Table.SeatedCount;
    const QString name = f.Table.Profiles[std::size_t(d)].Nickname;
    SetSystemLine(f, name + QStringLiteral("退出了游戏！ ") + TimeStamp());
    ClearSeat(f, d);
    if (!f.Table.HiddenMode)
        ShowHeroBoard(results, f);
    HoldTable(f);
    ShowGameOver(lobby, f,
                 QStringLiteral("玩家") + name + QStringLiteral("退出了游戏！游戏结束！"));
    if (f.Table.SpectatorMode)
        EndSpectating(f);
}

// Other sub-types: byte 6 holds the seats with enough coins; the others must go.
void OnCoinShortage(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f,
                    int enough)
{
    f.Table.InGame = false;
    const int lacking = 15 - enough;
    const int ownFlag = f.Table.Seats[0].SeatFlag & 15;
    QStringList names;
    for (const int flag : {1, 2, 4, 8}) {
        if (!(lacking & flag) || flag == ownFlag)
            continue;
        names << f.Table.Profiles[std::size_t(PositionOf(f.Table, flag))].Nickname;
    }
    const QString joined = names.join(QStringLiteral("，"));
    const bool ownShort = ownFlag != 0 && (lacking & ownFlag);

    f.Sysmsg.With(0, [&](platform::ListBoxControl& l) {
        l.Clear();
        l.insertItem(0, QStringLiteral("玩家") + joined + QStringLiteral("金币不够，退出游戏！"));
    });
    f.Pump.ContinueCountdown.Clear();
    for (int p = 1; p <= 3; ++p) {
        const int flag = f.Table.Seats[std::size_t(p)].SeatFlag & 15;
        if (flag != 0 && (lacking & flag)) {
            f.Table.TableCleared = false;
            --f.Table.SeatedCount;
            ClearSeat(f, p);
        }
    }
    if (platform::GetWindowState(&f) != platform::WindowState::Minimized)
        ShowRecordBoard(results, f);
    f.Winsock1->Close();
    HoldTable(f);

    QString text;
    if (ownShort && !joined.isEmpty())
        text = joined + QStringLiteral("以及您的金币不够，退出游戏！游戏结束！");
    else if (ownShort)
        text = QStringLiteral("您的金币不够，退出游戏！游戏结束！");
    else
        text = joined + QStringLiteral("的金币不够，退出游戏！游戏结束！");

    ReturnToLobby(lobby, results, chat, f);
    // Shown after the reset, which closes the exit windows: the notice must outlive it.
    ShowGameOver(lobby, f, text);
    if (f.Table.SpectatorMode)
        EndSpectating(f);
}

} // namespace

void ShowGameOver(LobbyParts& lobby, TableForm& f, const QString& text)
{
    OtherExitWindow* w = lobby.frmOtherExit;
    w->Label1->SetCaption(text);
    w->move(f.x() + (f.width() - w->width()) / 2, f.y() + (f.height() - w->height()) / 2);
    platform::SetTopmost(w, true);
    w->show();
}

// Departure (16): 15 sub-type (1 a player ran away; 0 and 2 nothing; any other value a coin
// shortage) | 6 low four bits: a mask of seat flags — sub-type 1 the seats still present,
// coin shortage the seats with enough coins.
wire::HandlerStatus OnDeparture(LobbyParts& lobby, ResultsParts& results, ChatParts& chat,
                                TableForm& f, const wire::Packet& p)
{
    const std::optional<wire::Departure> m = wire::DecodeDeparture(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    const std::uint8_t kind = m->subType;
    if (kind == NoAction || kind == NoActionToo)
        return wire::HandlerStatus::Handled;
    if (kind == RanAway)
        OnRunAway(lobby, results, f, m->seatMask & 15);
    else
        OnCoinShortage(lobby, results, chat, f, m->seatMask & 15);
    return wire::HandlerStatus::Handled;
}

// PlayerQuit (21): 16..31 the account of the player who left (single-byte text).
wire::HandlerStatus OnPlayerQuit(TableForm& f, const wire::Packet& p)
{
    const std::optional<wire::PlayerQuit> m = wire::DecodePlayerQuit(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    const QString& account = m->account;
    // An empty account names nobody: after a reset the own account is empty too.
    if (!account.isEmpty() && account == f.Table.Seats[0].Account) {
        platform::ExitProgram(0);
        return wire::HandlerStatus::Handled;
    }
    f.Pump.ContinueCountdown.Clear();
    for (int pos = 1; pos <= 3; ++pos) {
        if (account.isEmpty() || f.Table.Seats[std::size_t(pos)].Account != account)
            continue;
        f.Table.TableCleared = false;
        --f.Table.SeatedCount;
        SetSystemLine(f, f.Table.Profiles[std::size_t(pos)].Nickname +
                             QStringLiteral("退出了游戏 ") + TimeStamp());
        ClearSeat(f, pos);
    }
    if (f.Table.SpectatorMode)
        EndSpectating(f);
    return wire::HandlerStatus::Handled;
}

// GameOverNotice (22): 16..215 the text to show (double-byte text).
wire::HandlerStatus OnGameOverNotice(LobbyParts& lobby, ResultsParts& results, TableForm& f,
                                     const wire::Packet& p)
{
    const std::optional<wire::GameOverNotice> m = wire::DecodeGameOverNotice(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    f.Table.InGame = false;
    if (!f.Table.HiddenMode)
        ShowHeroBoard(results, f);
    HoldTable(f);
    ShowGameOver(lobby, f, m->text);
    return wire::HandlerStatus::Handled;
}
