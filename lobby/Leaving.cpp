/*
 * Carries out the ways of leaving a table: the leave button of the exit confirmation, the queued
 * leave notice, and the notice window that ends the stay. Each one resets the table. It then
 * either steps back to the hall, which minimises the table and restores the hall, or ends the
 * process when the hall's window is gone or the user was only watching.
 */
#include "lobby/Leaving.h"

#include "chat/ChatParts.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "lobby/Namespace.h"
#include "lobby/OtherExitWindow.h"
#include "lobby/TableClear.h"
#include "net/PacketTransport.h"
#include "platform/ProgramExit.h"
#include "platform/WindowOps.h"
#include "results/ResultsParts.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "wire/ClientMessages.h"

namespace tolvane::lobby
{

namespace
{

void ShowDialogButton(TableForm& f, platform::ImageControl* button, int entry)
{
    // LoadExitWindowPictures passes entry 0 for each confirm button and entry 2 for each cancel
    // button.
    ShowResourcePicture(button, PictureIdOf(f.Pictures.DialogButtonPics[std::size_t(entry)]));
}

// Back to the hall, or the end of the client when the hall is gone.
void StepBackToLobby(LobbyParts& lobby, TableForm& f)
{
    if (FindLobby(lobby)) {
        platform::SetWindowState(&f, platform::WindowState::Minimized);
        RestoreLobby(lobby);
    } else {
        platform::ExitProgram(0);
    }
}

void ResetAndClear(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f)
{
    // Cleared first, so the next continue click clears the table view again.
    f.Table.TableCleared = false;
    ResetTable(lobby, results, chat, f);
    ClearHands(results, f);
    ClearTableView(chat, f);
}

} // namespace

void LoadExitWindowPictures(LobbyParts& lobby, TableForm& f)
{
    ShowDialogButton(f, lobby.frmExit->pbCloseMe, 0);
    ShowDialogButton(f, lobby.frmExit->pbCancel, 2);
    ShowDialogButton(f, lobby.frmOtherExit->imgOK, 0);
    ShowDialogButton(f, lobby.frmOtherExit->imgCancel, 2);
}

void LeaveTable(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f)
{
    // Read before the reset, so the choice below uses the mode the table had.
    const bool spectator = f.Table.SpectatorMode;
    f.Table.InGame = false;
    // The leave notice goes out only on a live socket, and before ResetTable closes it.
    if (f.Winsock1->State() == platform::Winsock::sckConnected) {
        f.Pump.ConnectionWatch.Clear();
        SendLeaveNow(f);
    }
    ResetAndClear(lobby, results, chat, f);
    // A spectator has nothing to come back to: the hall is brought back and the process ends
    // (the hall starts another to watch again).
    if (spectator && FindLobby(lobby))
        RestoreLobby(lobby);
    // A spectator always ends here, after the hall was brought back above; a player ends here only
    // when no hall is found.
    if (!FindLobby(lobby) || spectator) {
        platform::ExitProgram(0);
        return;
    }
    StepBackToLobby(lobby, f);
    // Reached only on the player's path; ResetTable has already closed frmExit too.
    lobby.frmExit->close();
}

void QueueLeave(LobbyParts& lobby, TableForm& f)
{
    // Runs once the pump has written the packet: it returns false when no hall is found and the
    // program is ended, and true after stepping back.
    f.Transport.Queue(wire::EncodeLeave(f.Table.Seats[0].SeatFlag), [&lobby, &f] {
        if (!FindLobby(lobby)) {
            platform::ExitProgram(0);
            return false;
        }
        platform::SetWindowState(&f, platform::WindowState::Minimized);
        RestoreLobby(lobby);
        return true;
    });
}

void ShowOtherExitNotice(LobbyParts& lobby, TableForm& f, const QString& text)
{
    OtherExitWindow* w = lobby.frmOtherExit;
    qInfo("tolvane: notice: %s", qUtf8Printable(text));
    w->Label1->SetCaption(text);
    platform::CenterOver(w, &f);
    platform::SetTopmost(w, true);
    w->show();
}

void AcknowledgeOtherExit(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f)
{
    const bool spectator = f.Table.SpectatorMode;
    ResetAndClear(lobby, results, chat, f);
    lobby.frmOtherExit->close();
    // Unlike LeaveTable, this sends no leave notice. RestoreLobby itself ends the client when no
    // hall is found, so a spectator ends either way.
    if (spectator) {
        RestoreLobby(lobby);
        platform::ExitProgram(0);
        return;
    }
    StepBackToLobby(lobby, f);
}

} // namespace tolvane::lobby
