#include "lobby/ButtonRowClicks.h"

#include "audio/SettingsWindow.h"
#include "audio/SoundSettings.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyForm.h"
#include "lobby/TableClear.h"
#include "platform/WindowOps.h"
#include "results/HeroWindow.h"
#include "results/RecordWindows.h"
#include "results/ScoreWindow.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "wire/ClientMessages.h"

void AnNiuClick(LobbyForm& f, int k)
{
    if (k < 0 || k > 8)
        return;
    if (k == 2) {
        ContinueClick(f);
        return;
    }
    if (f.Table.ButtonLocked[std::size_t(k)])
        return;
    switch (k) {
    case 3:
        ToggleSettingsWindow(f);
        break;
    case 4:
        HideTable(f);
        break;
    case 5:
        OpenRecordBoard(f);
        break;
    case 6:
        OpenHeroBoard(f);
        break;
    case 7:
        OpenRulesPage(f);
        break;
    case 8:
        ToggleExitWindow(f);
        break;
    default:
        // 0 send and 1 chat window: the chat module answers them.
        break;
    }
}

// Continue (command 16): offset 6 the own seat flag, offset 15 = 1; everything else 0.
void ContinueClick(LobbyForm& f)
{
    f.ButtonRow.StartLook = false;
    if (f.Table.ButtonLocked[2])
        return;
    platform::ImageControl* button = f.AnNiu(2);
    ShowButtonRowPicture(f, 2, 6);
    button->show();
    button->raise();
    f.ButtonRow.ButtonHover[2] = false;

    f.Pump.ContinueCountdown.Clear();
    f.Time_Img->hide();
    f.Number->hide();
    f.Table.ButtonLocked[2] = true;

    if (!f.Table.TableCleared) {
        ClearTableView(f);
        ClearHandsAndQueues(f);
        f.Table.TableCleared = true;
    }
    if (!f.Table.InGame) {
        wire::Packet packet = wire::EncodeContinue(f.Table.Seats[0].SeatFlag);
        f.Transport.Queue(packet);
    }
}

void HideTable(LobbyForm& f)
{
    platform::SetWindowState(&f, platform::WindowState::Minimized);
    for (QWidget* w : {static_cast<QWidget*>(f.Hero), static_cast<QWidget*>(f.Score),
                       static_cast<QWidget*>(f.Talk), static_cast<QWidget*>(f.VosSet)})
        if (w != nullptr)
            w->hide();
}

void ToggleExitWindow(LobbyForm& f)
{
    ExitWindow* exit = f.frmExit;
    if (exit == nullptr)
        return;
    if (exit->isVisible()) {
        exit->hide();
        return;
    }
    platform::CenterOver(exit, &f);
    exit->Label2->setVisible(f.Table.InGame && !f.Table.SpectatorMode);
    exit->show();
    exit->raise();
}
