// Players announced at the table, their profiles, the voice draw and the ready marks.
#pragma once

#include "chat/Forward.h"
#include "lobby/Forward.h"
#include "play/Forward.h"
#include "protocol/Namespace.h"
#include "results/Forward.h"
#include "table/Forward.h"
#include "wire/HandlerStatus.h"

#include <array>

namespace wire
{
struct Packet;
struct PlayerInfo;
} // namespace wire

namespace tolvane::protocol
{

// What a player info shows at its seat's panel.
struct PlayerInfoView {
    int Position = 0;
    bool Duplicate = false;     // the account sits at the table already: a message box, no more
    bool OfferContinue = false; // the own seat: the continue button takes clicks again
    bool RaiseTable = false;    // the fourth player: the table comes up, the hall goes down
    int ReadyMarkBand = 0;
    bool Ready = false;
    bool ClearTable = false; // the table's controls go back to between hands
    bool StartLine = false;  // "the game starts within 15 s"
    int AvatarPicture = 0;   // index into the avatar pictures
};
// Which positions' ready marks a ready message shows.
struct ReadyView {
    std::array<bool, 4> Shown{};
};

// PlayerInfo (20) and Ready (23), each in its two steps: decided on the records, then shown.
// A player info is checked whole (profile fields, avatar) before a seat changes.
wire::HandlerStatus DecidePlayerInfo(TableState& t, ResultsState& results, const PlayState& play,
                                     const PictureTables& pictures, double scaleX, double scaleY,
                                     const wire::Packet& p, PlayerInfoView& view);
void ShowPlayerInfo(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f,
                    const PlayerInfoView& view);
wire::HandlerStatus DecideReady(TableState& t, const wire::Packet& p, ReadyView& view);
void ShowReady(TableForm& f, const ReadyView& view);

// Fills profile from a player-information message, field by field; false at a 32-bit field of
// 2^31 or more (the fields before it are filled, the rest untouched).
bool ApplyProfile(const wire::PlayerInfo& m, SeatProfile& profile);
// Gives every position a voice set of its sex's pool, each set at most once per pool.
void DrawVoices(TableState& t, const PlayState& play);

} // namespace tolvane::protocol
