/*
 * Dispatches clicks on the button row AnNiu(0..8) and carries out three of them here: continue,
 * hiding the table, and the exit confirmation toggle. The settings, record, hero and rules buttons
 * go to their own handlers. Every button except continue is ignored while its ButtonLocked entry
 * is set, and continue locks its own entry, so its message is queued at most once until the entry
 * is unlocked again.
 */
#include "lobby/Namespace.h"
#include "lobby/ButtonRowClicks.h"

#include "audio/AudioParts.h"
#include "audio/SettingsWindow.h"
#include "audio/SoundSettings.h"
#include "chat/ChatParts.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyParts.h"
#include "lobby/TableClear.h"
#include "platform/WindowOps.h"
#include "results/HeroWindow.h"
#include "results/RecordWindows.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "wire/ClientMessages.h"

namespace tolvane::lobby
{

void AnNiuClick(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, AudioParts& audio,
                TableForm& f, int k)
{
    // Out-of-range indices are dropped before they can index ButtonLocked.
    if (k < 0 || k > 8)
        return;
    // Continue is routed before the lock check because ContinueClick checks the lock itself, after
    // clearing StartLook.
    if (k == 2) {
        ContinueClick(results, chat, f);
        return;
    }
    if (f.Table.ButtonLocked[std::size_t(k)])
        return;
    switch (k) {
    case 3:
        ToggleSettingsWindow(audio, f);
        break;
    case 4:
        HideTable(results, chat, audio, f);
        break;
    case 5:
        OpenRecordBoard(results, f);
        break;
    case 6:
        OpenHeroBoard(results, f);
        break;
    case 7:
        OpenRulesPage(f);
        break;
    case 8:
        ToggleExitWindow(lobby, f);
        break;
    default:
        // 0 send and 1 chat window: the chat module answers them.
        break;
    }
}

// Continue (command 16): offset 6 the own seat flag, offset 15 = 1; everything else 0.
void ContinueClick(ResultsParts& results, ChatParts& chat, TableForm& f)
{
    // Cleared before the lock check, so StartLook is false after any continue click; ResetTable
    // sets it back to true.
    f.ButtonRow.StartLook = false;
    if (f.Table.ButtonLocked[2])
        return;
    platform::ImageControl* button = f.AnNiu(2);
    ShowButtonRowPicture(f, 2, 6);
    button->show();
    button->raise();
    // The button still under the mouse shows its lit look again at the next move.
    f.ButtonRow.ButtonHover[2] = false;

    f.Pump.ContinueCountdown.Clear();
    f.Time_Img->hide();
    f.Number->hide();
    // Stays locked until ConnectAgain unlocks it; ResetTable locks it as well.
    f.Table.ButtonLocked[2] = true;
    // The last hand's board would cover the next hand's plays and most of the own hand.
    if (results.Score != nullptr)
        results.Score->hide();

    // TableCleared keeps one hand's view from being cleared twice; ResetAndClear in Leaving.cpp
    // sets it back to false.
    if (!f.Table.TableCleared) {
        ClearTableView(chat, f);
        ClearHandsAndQueues(results, f);
        f.Table.TableCleared = true;
    }
    // During a game the view is still cleared and the button locked, but nothing is queued.
    if (!f.Table.InGame) {
        wire::Packet packet = wire::EncodeContinue(f.Table.Seats[0].SeatFlag);
        f.Transport.Queue(packet);
    }
}

void HideTable(ResultsParts& results, ChatParts& chat, AudioParts& audio, TableForm& f)
{
    // Only the table is minimised; the side windows are hidden instead, and any of them not yet
    // made is skipped.
    platform::SetWindowState(&f, platform::WindowState::Minimized);
    for (QWidget* w : {static_cast<QWidget*>(results.Hero), static_cast<QWidget*>(results.Score),
                       static_cast<QWidget*>(chat.Talk), static_cast<QWidget*>(audio.VosSet)})
        if (w != nullptr)
            w->hide();
}

void ToggleExitWindow(LobbyParts& lobby, TableForm& f)
{
    ExitWindow* exit = lobby.frmExit;
    if (exit == nullptr)
        return;
    if (exit->isVisible()) {
        exit->hide();
        return;
    }
    platform::CenterOver(exit, &f);
    // The penalty warning shows only to a seated player in a game, never to a spectator.
    exit->Label2->setVisible(f.Table.InGame && !f.Table.SpectatorMode);
    exit->show();
    exit->raise();
}

} // namespace tolvane::lobby
