#include "lobby/LobbyLink.h"

#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyForm.h"
#include "lobby/OtherExitWindow.h"
#include "net/ModProxy.h"
#include "net/PacketLog.h"
#include "platform/EventWait.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramExit.h"
#include "platform/WindowMessages.h"
#include "platform/WindowOps.h"
#include "results/HandResult.h"
#include "results/HeroWindow.h"
#include "results/ScoreWindow.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "table/PumpTimer.h"
#include "wire/ClientMessages.h"

#include <QFile>
#include <QWindow>

namespace
{

constexpr quint32 CodeConnectAgain = 22;
constexpr quint32 CodeLeaveRequest = 771;
constexpr quint32 CodeLeave = 1024;
constexpr quint32 CodeInGame = 1125;
constexpr quint32 CodeLoginPending = 1126;

// A closed socket reports it at once; this only bounds a socket that does not.
constexpr int CloseWaitMs = 5000;

// The leave notice goes out before the table is reset whenever the connection is up.
void LeaveIfConnected(LobbyForm& f)
{
    if (f.Transport.Connected()) {
        f.Pump.ConnectionWatch.Clear();
        SendLeaveNow(f);
    }
}

void ConnectAgain(LobbyForm& f)
{
    f.Transport.SetPacketMode(true);
    ConnectToServer(f);
    f.Table.ButtonLocked[2] = false;
    ShowButtonRowPicture(f, 2, 4);
    f.Time_Img->hide();
    f.Number->hide();
}

void ClearList(platform::ListBoxControl* list)
{
    if (list)
        list->Clear();
}

void ClearCaption(platform::LabelControl* label)
{
    if (label)
        label->SetCaption(QString());
}

void ClearPicture(platform::ImageControl* image)
{
    if (image)
        image->ClearPicture();
}

} // namespace

bool FindLobby(LobbyForm& f)
{
    f.Lobby.LobbyWindow = FindWindowA(LobbyWindowTitle);
    return f.Lobby.LobbyWindow.valid();
}

void RestoreLobby(LobbyForm& f)
{
    if (!FindLobby(f)) {
        platform::ExitProgram(0);
        return;
    }
    SendMessageA(f.Lobby.LobbyWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void MinimizeLobby(LobbyForm& f)
{
    if (!FindLobby(f)) {
        platform::ExitProgram(0);
        return;
    }
    SendMessageA(f.Lobby.LobbyWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void PostToLobby(LobbyForm& f, int code)
{
    if (FindLobby(f))
        PostMessageA(f.Lobby.LobbyWindow, quint32(code), 0, 0);
}

void LobbyMessageProc(LobbyForm& f, quint32 msg, quint32 wParam, quint32 lParam)
{
    switch (msg) {
    case CodeInGame:
        if (FindLobby(f))
            PostMessageA(f.Lobby.LobbyWindow, f.Table.InGame ? CodeInGame : CodeLeave, 0, 0);
        return;
    case CodeLeaveRequest:
        if (!FindLobby(f))
            return;
        if (f.Table.LoggedIn) {
            PostMessageA(f.Lobby.LobbyWindow, CodeLoginPending, 0, 0);
        } else if (f.Table.InGame) {
            PostMessageA(f.Lobby.LobbyWindow, CodeInGame, 0, 0);
        } else {
            LeaveIfConnected(f);
            ResetTable(f);
            PostToLobby(f, CodeLeave);
        }
        return;
    case CodeLeave:
        LeaveIfConnected(f);
        ResetTable(f);
        return;
    case CodeConnectAgain:
        ConnectAgain(f);
        return;
    default:
        if (f.Lobby.PreviousProc)
            f.Lobby.PreviousProc(msg, wParam, lParam);
        return;
    }
}

void ResetTable(LobbyForm& f)
{
    TableState& t = f.Table;
    t.InGame = false;
    t.ButtonLocked[2] = true;

    f.Pump.ClearAll();
    StopPump(f);
    f.TimerKeepAlive->stop();

    f.Sysmsg(0)->Clear();
    f.Sysmsg(1)->Clear();

    f.Winsock1->Close();
    t.LoggedIn = false;
    platform::WaitUntil([&f] { return !f.Transport.Connected(); }, CloseWaitMs);

    for (int p = 0; p < SeatCount; ++p) {
        ClearPicture(f.Tou(p));
        ClearCaption(f.Nid(p));
        ClearCaption(f.Cash(p));
        ClearCaption(f.Level(p));
        t.Seats[std::size_t(p)] = SeatRecord{};
        t.Profiles[std::size_t(p)] = PlayerProfile{};
        ClearPicture(f.Hero->Tou(p));
        ClearCaption(f.Hero->ID(p));
        ClearCaption(f.Hero->sunScore(p));
        ClearList(f.Hero->Grade(p));
        ClearPicture(f.Score->Tou(p));
        ClearCaption(f.Score->ID(p));
        ClearList(f.Score->State(p));
        ClearList(f.Score->State(p + 4));
        f.Speak.With(p, [](platform::ImageControl& c) { c.hide(); });
        f.OK.With(p, [](platform::ImageControl& c) { c.hide(); });
    }
    ClearList(f.Hero->Num);
    f.Hero->hide();
    f.Score->hide();
    const QString record = platform::ProgramPath(QStringLiteral("\\info.lz"));
    if (QFile::exists(record))
        QFile::remove(record);

    f.Talk->Text1->Clear();

    f.Transport.Reset();
    t.HandsPlayed = 0;
    ResetResults(f); // the record board's running totals

    platform::SetWindowState(&f, platform::WindowState::Minimized);

    t.TimeoutCount = 0;
    t.HiddenMode = false;
    f.ButtonRow.PhraseHover1 = false;
    f.ButtonRow.PhraseHover2 = false;

    f.frmOtherExit->close();
    f.frmExit->close();

    ShowButtonRowPicture(f, 2, 4);
    f.ButtonRow.StartLook = true;
}

// Wire layout (sent, straight to the socket): 3 = 16, 6 = own seat flag, 14 = 1 (leaving the
// table); everything else 0.
void SendLeaveNow(LobbyForm& f)
{
    const wire::Packet leave = wire::EncodeLeave(f.Table.Seats[0].SeatFlag);

    f.Pump.ClearAll();
    StopPump(f);
    f.TimerKeepAlive->stop();

    f.Winsock1->SendData(leave.data(), leave.size());
    // Give the notice time to leave before the caller closes the socket.
    platform::PumpFor(f.Table.Reconnected ? 800 : 400);
}

void OnFormResize(LobbyForm& f)
{
    // Before start-up has finished there is no hall to step back for.
    if (!f.Lobby.Installed)
        return;
    if (platform::GetWindowState(&f) == platform::WindowState::Minimized)
        return;
    platform::SetTopmost(&f, true);
    platform::SetTopmost(&f, false);
    f.raise();
    MinimizeLobby(f);
    TableState& t = f.Table;
    // Hidden mode comes only from the hide key, so it marks the key's use as well.
    if (t.HideKeyFlags[0] || t.HideKeyFlags[1] || t.HiddenMode) {
        t.HideKeyFlags = {};
        t.HiddenMode = false;
        t.CountdownLength = StartCountdownLength;
    }
    t.TimeoutCount = 0;
}

void OnTableInUse(LobbyForm& f)
{
    const TableState& t = f.Table;
    if (!f.Lobby.Installed || !(t.HiddenMode || t.HideKeyFlags[0] || t.HideKeyFlags[1]))
        return;
    // Where nothing minimises the window it stays on screen, and a click or activation is the
    // only sign that the user is back; a window really minimised is not exposed.
    const QWindow* window = f.windowHandle();
    if (!f.isVisible() || window == nullptr || !window->isExposed())
        return;
    if (platform::GetWindowState(&f) == platform::WindowState::Minimized)
        platform::SetWindowState(&f, platform::WindowState::Normal); // resizes: OnFormResize
    else
        OnFormResize(f);
}

void OnFormUnload(LobbyForm& f)
{
    if (f.Lobby.Window && f.Lobby.PreviousProc)
        f.Lobby.Window->setMessageProc(f.Lobby.PreviousProc);
    if (f.Sound.SoundOn)
        f.Sound.StopSound();
    if (f.Transport.PacketLogEnabled)
        f.Transport.CloseLog();
    if (!f.Lobby.Installed)
        return;
    f.Lobby.Window->close();
    platform::ExitProgram(0);
}

void ConnectToServer(LobbyForm& f)
{
    if (f.Launch.ProxyKind == 0) {
        f.Transport.Connect(f.Launch.ServerHost, f.Launch.ServerPort);
        StartPump(f);
        f.Pump.Connecting.Arm();
    } else if (f.Launch.ProxyKind == 5) {
        f.Pump.Connecting.Clear();
        StartProxy(f.Transport);
        StartPump(f); // the pump notices a connection that closes
    }
}
