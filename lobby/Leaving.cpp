#include "lobby/Leaving.h"

#include "lobby/ExitWindow.h"
#include "lobby/LobbyForm.h"
#include "lobby/LobbyLink.h"
#include "lobby/OtherExitWindow.h"
#include "lobby/TableClear.h"
#include "platform/ProgramExit.h"
#include "platform/WindowOps.h"
#include "table/PictureDisplay.h"

namespace
{

void ShowDialogButton(LobbyForm& f, platform::ImageControl* button, int entry)
{
    ShowResourcePicture(button, PictureIdOf(f.Pictures.DialogButtonPics[std::size_t(entry)]));
}

// Back to the hall, or the end of the client when the hall is gone.
void StepBackToLobby(LobbyForm& f)
{
    if (FindLobby(f)) {
        platform::SetWindowState(&f, platform::WindowState::Minimized);
        RestoreLobby(f);
    } else {
        platform::ExitProgram(0);
    }
}

void ResetAndClear(LobbyForm& f)
{
    f.Table.TableCleared = false;
    ResetTable(f);
    ClearHands(f);
    ClearTableView(f);
}

} // namespace

void LoadExitWindowPictures(LobbyForm& f)
{
    ShowDialogButton(f, f.frmExit->pbCloseMe, 0);
    ShowDialogButton(f, f.frmExit->pbCancel, 2);
    ShowDialogButton(f, f.frmOtherExit->imgOK, 0);
    ShowDialogButton(f, f.frmOtherExit->imgCancel, 2);
}

void LeaveTable(LobbyForm& f)
{
    f.Table.InGame = false;
    if (f.Winsock1->State() == platform::Winsock::sckConnected) {
        f.Pump.ConnectionWatch.Clear();
        SendLeaveNow(f);
    }
    ResetAndClear(f);
    if (!FindLobby(f)) {
        platform::ExitProgram(0);
        return;
    }
    StepBackToLobby(f);
    f.frmExit->close();
}

void ShowOtherExitNotice(LobbyForm& f, const QString& text)
{
    OtherExitWindow* w = f.frmOtherExit;
    w->Label1->SetCaption(text);
    platform::CenterOver(w, &f);
    platform::SetTopmost(w, true);
    w->show();
}

void AcknowledgeOtherExit(LobbyForm& f)
{
    ResetAndClear(f);
    f.frmOtherExit->close();
    StepBackToLobby(f);
}
