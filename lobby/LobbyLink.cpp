/*
 * Keeps the table's link to the hall window and brings the table back to an empty state. The hall
 * is looked up by its window caption each time it is needed, and the helpers that restore or
 * minimise it end the client when it is gone. LobbyMessageProc answers the hall's codes by
 * reporting game state, refusing or performing a leave, or reconnecting, and passes every other
 * message to the procedure it replaced; OnFormUnload puts that procedure back. SendLeaveNow and
 * ResetTable both stop the pump and the keep-alive timer, and the leave notice is written before
 * ResetTable closes the socket.
 */
#include "lobby/Namespace.h"
#include "lobby/LobbyLink.h"

#include "audio/AudioParts.h"
#include "chat/ChatParts.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyParts.h"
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
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "table/PumpTimer.h"
#include "table/TableForm.h"
#include "wire/ClientMessages.h"

#include <QFile>
#include <QWindow>

namespace tolvane::lobby
{

namespace
{

// CodeConnectAgain has the same value as HallCodeConnecting (22), and CodeLeaveRequest the same as
// HallCodeConnected (771).
constexpr quint32 CodeConnectAgain = 22;
constexpr quint32 CodeLeaveRequest = 771;
constexpr quint32 CodeLeave = 1024;
constexpr quint32 CodeInGame = 1125;
constexpr quint32 CodeLoginPending = 1126;

// A closed socket reports it at once; this only bounds a socket that does not.
constexpr int CloseWaitMs = 5000;

// The leave notice goes out before the table is reset whenever the connection is up.
void LeaveIfConnected(TableForm& f)
{
    if (f.Transport.Connected()) {
        f.Pump.ConnectionWatch.Clear();
        SendLeaveNow(f);
    }
}

void ConnectAgain(LobbyParts& lobby, TableForm& f)
{
    f.Transport.SetPacketMode(true);
    ConnectToServer(lobby, f);
    // Unlocks continue, which ResetTable locked, and shows picture 4 on it, the same picture
    // ResetTable leaves.
    f.Table.ButtonLocked[2] = false;
    OfferContinueButton(f);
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

bool FindLobby(LobbyParts& lobby)
{
    // The handle is stored on every call, so it holds an invalid window once the hall is gone.
    lobby.Link.LobbyWindow = FindWindowA(LobbyWindowTitle);
    return lobby.Link.LobbyWindow.valid();
}

void RestoreLobby(LobbyParts& lobby)
{
    if (!FindLobby(lobby)) {
        platform::ExitProgram(0);
        return;
    }
    SendMessageA(lobby.Link.LobbyWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void MinimizeLobby(LobbyParts& lobby)
{
    if (!FindLobby(lobby)) {
        platform::ExitProgram(0);
        return;
    }
    SendMessageA(lobby.Link.LobbyWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void PostToLobby(LobbyParts& lobby, int code)
{
    PostToLobby(lobby.Link, code);
}

void PostToLobby(LobbyLinkState& link, int code)
{
    // Looked up again on each post; with no hall the code is dropped.
    link.LobbyWindow = FindWindowA(LobbyWindowTitle);
    if (link.LobbyWindow.valid())
        PostMessageA(link.LobbyWindow, quint32(code), 0, 0);
}

void LobbyMessageProc(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f,
                      quint32 msg, quint32 wParam, quint32 lParam)
{
    switch (msg) {
    case CodeInGame:
        // Answers whether a hand is in play: CodeInGame back when it is, CodeLeave when not.
        if (FindLobby(lobby))
            PostMessageA(lobby.Link.LobbyWindow, f.Table.InGame ? CodeInGame : CodeLeave, 0, 0);
        return;
    case CodeLeaveRequest:
        if (!FindLobby(lobby))
            return;
        // No leave happens while LoggedIn is set (reply CodeLoginPending) or a game runs (reply
        // CodeInGame); otherwise the table leaves and confirms with CodeLeave.
        if (f.Table.LoggedIn) {
            PostMessageA(lobby.Link.LobbyWindow, CodeLoginPending, 0, 0);
        } else if (f.Table.InGame) {
            PostMessageA(lobby.Link.LobbyWindow, CodeInGame, 0, 0);
        } else {
            LeaveIfConnected(f);
            ResetTable(lobby, results, chat, f);
            PostToLobby(lobby, CodeLeave);
        }
        return;
    // The hall's order to leave is obeyed without the checks above and with no reply.
    case CodeLeave:
        LeaveIfConnected(f);
        ResetTable(lobby, results, chat, f);
        return;
    case CodeConnectAgain:
        ConnectAgain(lobby, f);
        return;
    default:
        // With no saved procedure, other messages are dropped.
        if (lobby.Link.PreviousProc)
            lobby.Link.PreviousProc(msg, wParam, lParam);
        return;
    }
}

void ResetTable(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f)
{
    TableState& t = f.Table;
    t.InGame = false;
    t.ButtonLocked[2] = true;

    f.Pump.ClearAll();
    StopPump(f);
    f.TimerKeepAlive->stop();

    f.Sysmsg(0)->Clear();
    f.Sysmsg(1)->Clear();

    // Closed after the pump and keep-alive stop; the wait below lets the transport see the close
    // before it is reset.
    f.Winsock1->Close();
    t.LoggedIn = false;
    platform::WaitUntil([&f] { return !f.Transport.Connected(); }, CloseWaitMs);

    // The Clear helpers skip null controls. The score board's State(p) and State(p + 4) are both
    // cleared, so each seat owns two of its lists.
    for (int p = 0; p < SeatCount; ++p) {
        ClearPicture(f.Tou(p));
        ClearCaption(f.Nid(p));
        ClearCaption(f.Cash(p));
        ClearCaption(f.Level(p));
        t.Seats[std::size_t(p)] = SeatRecord{};
        t.Profiles[std::size_t(p)] = SeatProfile{};
        ClearPicture(results.Hero->Tou(p));
        ClearCaption(results.Hero->ID(p));
        ClearCaption(results.Hero->sunScore(p));
        ClearList(results.Hero->Grade(p));
        ClearPicture(results.Score->Tou(p));
        ClearCaption(results.Score->ID(p));
        ClearList(results.Score->State(p));
        ClearList(results.Score->State(p + 4));
        f.Speak.With(p, [](platform::ImageControl& c) { c.hide(); });
        f.OK.With(p, [](platform::ImageControl& c) { c.hide(); });
    }
    ClearList(results.Hero->Num);
    results.Hero->hide();
    results.Score->hide();
    const QString record = platform::ProgramPath(QStringLiteral("\\info.lz"));
    if (QFile::exists(record))
        QFile::remove(record);

    chat.Talk->Text1->Clear();

    // Reset only after the socket is seen closed or CloseWaitMs has passed.
    f.Transport.Reset();
    t.HandsPlayed = 0;
    ResetResults(results); // the record board's running totals

    // OnFormResize returns early for a minimised window, so this does not minimise the hall.
    platform::SetWindowState(&f, platform::WindowState::Minimized);

    t.TimeoutCount = 0;
    t.HiddenMode = false;
    f.ButtonRow.PhraseHover1 = false;
    f.ButtonRow.PhraseHover2 = false;

    // Both exit windows close, so LeaveTable's own close of frmExit finds it already closed.
    lobby.frmOtherExit->close();
    lobby.frmExit->close();

    ShowButtonRowPicture(f, 2, 4);
    f.ButtonRow.StartLook = true;
}

// Wire layout (sent, straight to the socket): 3 = 16, 6 = own seat flag, 14 = 1 (leaving the
// table); everything else 0.
void SendLeaveNow(TableForm& f)
{
    const wire::Packet leave = wire::EncodeLeave(f.Table.Seats[0].SeatFlag);

    // The pump and keep-alive stop before the write, so the pump sends no queued packet or
    // keep-alive after the notice.
    f.Pump.ClearAll();
    StopPump(f);
    f.TimerKeepAlive->stop();

    f.Winsock1->SendData(leave.data(), leave.size());
    // Give the notice time to leave before the caller closes the socket.
    platform::PumpFor(f.Table.Reconnected ? 800 : 400);
}

void OnFormResize(LobbyParts& lobby, TableForm& f)
{
    // Before start-up has finished there is no hall to step back for.
    if (!lobby.Link.Installed)
        return;
    if (platform::GetWindowState(&f) == platform::WindowState::Minimized)
        return;
    // Setting and then clearing topmost brings the table above other windows without leaving it
    // pinned there.
    platform::SetTopmost(&f, true);
    platform::SetTopmost(&f, false);
    f.raise();
    MinimizeLobby(lobby);
    TableState& t = f.Table;
    // Hidden mode comes only from the hide key, so it marks the key's use as well.
    if (t.HideKeyFlags[0] || t.HideKeyFlags[1] || t.HiddenMode) {
        t.HideKeyFlags = {};
        t.HiddenMode = false;
        // Back to the room's length: a fixed one would outlast or cut short the server's turn.
        t.CountdownLength = t.TurnLength;
    }
    t.TimeoutCount = 0;
}

void OnTableInUse(LobbyParts& lobby, TableForm& f)
{
    const TableState& t = f.Table;
    // Only after install, and only while hidden mode or a hide-key flag is set; otherwise a click
    // changes nothing.
    if (!lobby.Link.Installed || !(t.HiddenMode || t.HideKeyFlags[0] || t.HideKeyFlags[1]))
        return;
    // Where nothing minimises the window it stays on screen, and a click or activation is the
    // only sign that the user is back; a window really minimised is not exposed.
    const QWindow* window = f.windowHandle();
    if (!f.isVisible() || window == nullptr || !window->isExposed())
        return;
    // Either path ends in OnFormResize, which clears the hidden state.
    if (platform::GetWindowState(&f) == platform::WindowState::Minimized)
        platform::SetWindowState(&f, platform::WindowState::Normal); // resizes: OnFormResize
    else
        OnFormResize(lobby, f);
}

void OnFormUnload(LobbyParts& lobby, AudioParts& audio, TableForm& f)
{
    // The replaced procedure goes back first, so messages during the close no longer reach
    // LobbyMessageProc.
    if (lobby.Link.Window && lobby.Link.PreviousProc)
        lobby.Link.Window->setMessageProc(lobby.Link.PreviousProc);
    if (audio.Sound.SoundOn)
        audio.Sound.StopSound();
    if (f.Transport.PacketLogEnabled)
        f.Transport.CloseLog();
    // Before install, nothing else is closed and the process does not end here.
    if (!lobby.Link.Installed)
        return;
    lobby.Link.Window->close();
    platform::ExitProgram(0);
}

void ConnectToServer(LobbyParts& lobby, TableForm& f)
{
    // Connecting is armed only for a direct connection; the proxy path clears it and leaves a
    // closing connection to the pump.
    if (lobby.Launch.ProxyKind == 0) {
        f.Transport.Connect(lobby.Launch.ServerHost, lobby.Launch.ServerPort);
        StartPump(f);
        f.Pump.Connecting.Arm();
    } else if (lobby.Launch.ProxyKind == 5) {
        f.Pump.Connecting.Clear();
        StartProxy(f.Transport);
        StartPump(f); // the pump notices a connection that closes
    }
}

} // namespace tolvane::lobby
