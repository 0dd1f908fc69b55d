/*
 * Clears the table on the way out of a hand or back to the hall. It resets every seat's hand
 * records and the pending result packets, hides the chat window and empties the table view, and
 * for ClearHandsAndQueues also empties the rings. ReturnToLobby runs these in a fixed order after
 * the reset.
 */
#include "lobby/Namespace.h"
#include "lobby/TableClear.h"

#include "chat/ChatParts.h"
#include "chat/TalkWindow.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "platform/WindowOps.h"
#include "results/HandResult.h"
#include "results/ResultsParts.h"
#include "table/TableClearView.h"
#include "table/TableForm.h"

namespace tolvane::lobby
{

void ClearHandRecords(TableState& t, ResultsState& results)
{
    for (SeatRecord& seat : t.Seats) {
        for (std::size_t i = 0; i < 6; ++i)
            seat.HandPicture[i] = -1;
        seat.HandCount = 0;
        seat.Points = 0;
        seat.FinishValue = 0;
        seat.NextImage = 0;
        seat.HandText.clear();
        seat.HandCounters = {};
    }
    t.ProfileMessages = 0;
    t.FinishCount = 0;
    t.InGame = false;
    // A hand result still waiting for its other packets belongs to the hand just cleared.
    results.ResultCount = 0;
    results.ResultPackets = {};
}

void ClearTableView(ChatParts& chat, TableForm& f)
{
    chat.Talk->hide();
    ClearTableRecords(f.Table, f.LayoutScaleX, f.LayoutScaleY);
    ClearTableControls(f);
}

void ClearHands(ResultsParts& results, TableForm& f)
{
    ClearHandRecords(f.Table, results.State);
}

void ClearHandsAndQueues(ResultsParts& results, TableForm& f)
{
    ClearHandRecords(f.Table, results.State);
    // A packet only partly received is kept, so the stream stays aligned on packet boundaries.
    f.Transport.DropWholePackets();
}

void ReturnToLobby(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f)
{
    platform::SetWindowState(&f, platform::WindowState::Minimized);
    RestoreLobby(lobby);
    // The flag is lowered before the reset, and the clears follow the reset, as every way out of a
    // hand runs them.
    f.Table.TableCleared = false;
    ResetTable(lobby, results, chat, f);
    ClearHands(results, f);
    ClearTableView(chat, f);
}

} // namespace tolvane::lobby
