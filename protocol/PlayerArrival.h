// Players announced at the table, their profiles, the voice draw and the ready marks.
#pragma once

#include "wire/HandlerStatus.h"

struct ChatParts;
struct ResultsParts;
struct LobbyParts;
struct PlayParts;
class TableForm;
namespace wire
{
struct Packet;
struct PlayerInfo;
} // namespace wire
struct PlayerProfile;
struct TableState;
struct PlayState;

// PlayerInfo (20): checks the whole message (profile fields, avatar) before a seat changes.
wire::HandlerStatus OnPlayerInfo(PlayParts& play, LobbyParts& lobby, ResultsParts& results,
                                 ChatParts& chat, TableForm& f, const wire::Packet& p);
wire::HandlerStatus OnReady(TableForm& f, const wire::Packet& p); // command 23

// Fills profile from a player-information message, field by field; false at a 32-bit field of
// 2^31 or more (the fields before it are filled, the rest untouched).
bool ApplyProfile(const wire::PlayerInfo& m, PlayerProfile& profile);
// Gives every position a voice set of its sex's pool, each set at most once per pool.
void DrawVoices(TableState& t, const PlayState& play);
