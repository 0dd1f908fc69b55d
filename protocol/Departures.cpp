#include "protocol/Departures.h"

#include "chat/ChatParts.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "lobby/OtherExitWindow.h"
#include "lobby/TableClear.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "platform/WindowOps.h"
#include "protocol/Namespace.h"
#include "protocol/SeatView.h"
#include "results/RecordWindows.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "table/ButtonRow.h"
#include "table/PumpTimer.h"
#include "table/TableForm.h"
#include "wire/ServerMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTime>
#include <QTimer>

namespace tolvane::protocol
{

namespace
{

enum DepartureKind : std::uint8_t { NoAction = 0, RanAway = 1, NoActionToo = 2 };

QString TimeStamp()
{
    const QTime now = QTime::currentTime();
    // Zero-padded: "23:8:2" reads as a typo.
    return now.toString(QStringLiteral("HH:mm:ss"));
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

// Nothing runs behind the notice: the server may close the connection while it is up, and a
// spectator has no hall's table to step back to.
void EndSpectating(LobbyParts& lobby, TableForm& f,
                   const QString& text = QStringLiteral("有用户退出，旁观结束！"))
{
    StopPump(f);
    f.Pump.ConnectionWatch.Clear();
    // The hall was minimised while the table was up: it is back before the notice, and the
    // notice sits on its own table, not loose over a minimised one.
    if (FindLobby(lobby))
        RestoreLobby(lobby);
    if (platform::GetWindowState(&f) == platform::WindowState::Minimized)
        platform::SetWindowState(&f, platform::WindowState::Normal);
    f.raise();
    platform::ShowMessageBox(&f, text, QString(), platform::MessageButtons::Ok);
    platform::ExitProgram(0);
}

// Sub-type 1: byte 6 holds the seats still present; the one missing bit is the runaway.
void DecideRunAway(TableState& t, PumpState& pump, int present, DepartureView& view)
{
    if (present == 15)
        return;
    const int d = PositionOf(t, 15 - present);
    pump.ContinueCountdown.Clear();
    t.InGame = false;
    if (d == 0) {
        view.What = DepartureView::Kind::OwnRunAway;
        return;
    }
    view.What = DepartureView::Kind::RunAway;
    t.TableCleared = false;
    --t.SeatedCount;
    const QString name = t.Profiles[std::size_t(d)].Nickname;
    view.SystemLine = name + QStringLiteral("退出了游戏！ ") + TimeStamp();
    ClearSeatRecord(t, d);
    view.Cleared[std::size_t(d)] = true;
    view.HeroBoard = !t.HiddenMode;
    view.Notice = QStringLiteral("玩家") + name + QStringLiteral("退出了游戏！游戏结束！");
    view.EndSpectating = t.SpectatorMode;
}

// Other sub-types: byte 6 holds the seats with enough coins; the others must go.
void DecideCoinShortage(TableState& t, PumpState& pump, int enough, DepartureView& view)
{
    view.What = DepartureView::Kind::CoinShortage;
    t.InGame = false;
    const int lacking = 15 - enough;
    const int ownFlag = t.Seats[0].SeatFlag & 15;
    QStringList names;
    for (const int flag : {1, 2, 4, 8}) {
        if (!(lacking & flag) || flag == ownFlag)
            continue;
        names << t.Profiles[std::size_t(PositionOf(t, flag))].Nickname;
    }
    const QString joined = names.join(QStringLiteral("，"));
    const bool ownShort = ownFlag != 0 && (lacking & ownFlag);
    view.SystemLine = QStringLiteral("玩家") + joined + QStringLiteral("金币不够，退出游戏！");
    pump.ContinueCountdown.Clear();
    for (int p = 1; p <= 3; ++p) {
        const int flag = t.Seats[std::size_t(p)].SeatFlag & 15;
        if (flag != 0 && (lacking & flag)) {
            t.TableCleared = false;
            --t.SeatedCount;
            ClearSeatRecord(t, p);
            view.Cleared[std::size_t(p)] = true;
        }
    }
    if (ownShort && !joined.isEmpty())
        view.Notice = joined + QStringLiteral("以及您的金币不够，退出游戏！游戏结束！");
    else if (ownShort)
        view.Notice = QStringLiteral("您的金币不够，退出游戏！游戏结束！");
    else
        view.Notice = joined + QStringLiteral("的金币不够，退出游戏！游戏结束！");
    view.EndSpectating = t.SpectatorMode;
}

void ClearPanels(TableForm& f, const std::array<bool, 4>& cleared)
{
    for (int p = 0; p < SeatCount; ++p)
        if (cleared[std::size_t(p)])
            ClearSeatPanel(f, p);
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
wire::HandlerStatus DecideDeparture(TableState& t, PumpState& pump, const wire::Packet& p,
                                    DepartureView& view)
{
    const std::optional<wire::Departure> m = wire::DecodeDeparture(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    const std::uint8_t kind = m->subType;
    if (kind == NoAction || kind == NoActionToo)
        return wire::HandlerStatus::Handled;
    if (kind == RanAway)
        DecideRunAway(t, pump, m->seatMask & 15, view);
    else
        DecideCoinShortage(t, pump, m->seatMask & 15, view);
    return wire::HandlerStatus::Handled;
}

void ShowDeparture(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f,
                   const DepartureView& view)
{
    switch (view.What) {
    case DepartureView::Kind::Nothing:
        return;
    case DepartureView::Kind::OwnRunAway:
        f.Winsock1->Close();
        platform::ExitProgram(0);
        return;
    case DepartureView::Kind::RunAway:
        SetSystemLine(f, view.SystemLine);
        ClearPanels(f, view.Cleared);
        if (view.HeroBoard)
            ShowHeroBoard(results, f);
        HoldTable(f);
        ShowGameOver(lobby, f, view.Notice);
        break;
    case DepartureView::Kind::CoinShortage:
        f.Sysmsg.With(0, [&](platform::ListBoxControl& l) {
            l.Clear();
            l.insertItem(0, view.SystemLine);
        });
        ClearPanels(f, view.Cleared);
        if (platform::GetWindowState(&f) != platform::WindowState::Minimized)
            ShowRecordBoard(results, f);
        f.Winsock1->Close();
        HoldTable(f);
        ReturnToLobby(lobby, results, chat, f);
        // Shown after the reset, which closes the exit windows: the notice must outlive it.
        ShowGameOver(lobby, f, view.Notice);
        break;
    }
    if (view.EndSpectating)
        EndSpectating(lobby, f);
}

// PlayerQuit (21): 16..31 the account of the player who left (single-byte text).
wire::HandlerStatus DecidePlayerQuit(TableState& t, const wire::Packet& p, PlayerQuitView& view)
{
    const std::optional<wire::PlayerQuit> m = wire::DecodePlayerQuit(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    const QString& account = m->account;
    // An empty account names nobody: after a reset the own account is empty too.
    if (!account.isEmpty() && account == t.Seats[0].Account) {
        view.OwnQuit = true;
        return wire::HandlerStatus::Handled;
    }
    // The own continue countdown goes on: it is the server's deadline for this seat, and
    // someone else leaving does not move it.
    for (int pos = 1; pos <= 3; ++pos) {
        if (account.isEmpty() || t.Seats[std::size_t(pos)].Account != account)
            continue;
        t.TableCleared = false;
        --t.SeatedCount;
        view.SystemLine =
            t.Profiles[std::size_t(pos)].Nickname + QStringLiteral("退出了游戏 ") + TimeStamp();
        ClearSeatRecord(t, pos);
        view.Cleared[std::size_t(pos)] = true;
    }
    // A watcher stays: the seat is taken again, and watching ends only with the table.
    return wire::HandlerStatus::Handled;
}

void ShowPlayerQuit(TableForm& f, const PlayerQuitView& view)
{
    if (view.OwnQuit) {
        platform::ExitProgram(0);
        return;
    }
    if (!view.SystemLine.isEmpty())
        SetSystemLine(f, view.SystemLine);
    ClearPanels(f, view.Cleared);
}

// GameOverNotice (22): 16..215 the text to show (double-byte text).
wire::HandlerStatus DecideGameOverNotice(TableState& t, PumpState& pump, const wire::Packet& p,
                                         GameOverView& view)
{
    const std::optional<wire::GameOverNotice> m = wire::DecodeGameOverNotice(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    t.InGame = false;
    // No next hand follows: its countdown must not run on beside the notice.
    pump.ContinueCountdown.Clear();
    t.ButtonLocked[2] = true;
    view.Text = m->text;
    view.HeroBoard = !t.HiddenMode;
    return wire::HandlerStatus::Handled;
}

void ShowGameOverNotice(LobbyParts& lobby, ResultsParts& results, TableForm& f,
                        const GameOverView& view)
{
    // The table or the server ended: for a spectator that ends the watching.
    if (f.Table.SpectatorMode) {
        EndSpectating(lobby, f, view.Text);
        return;
    }
    // One state at a time: the continue call and its clock go, the last hand's board too.
    EndContinueCall(f);
    f.Time_Img->hide();
    f.Number->hide();
    if (results.Score != nullptr)
        results.Score->hide();
    if (view.HeroBoard)
        ShowHeroBoard(results, f);
    HoldTable(f);
    ShowGameOver(lobby, f, view.Text);
}

} // namespace tolvane::protocol
