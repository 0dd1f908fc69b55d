// Players announced at the table, their profiles, the voice draw and the ready marks.
#pragma once

class ProtocolForm;
namespace wire
{
struct Packet;
struct PlayerInfo;
} // namespace wire
struct PlayerProfile;
struct TableState;
struct PlayState;

void OnPlayerInfo(ProtocolForm& f, const wire::Packet& p); // command 20
void OnReady(ProtocolForm& f, const wire::Packet& p);      // command 23

// Fills profile from a player-information message, field by field; false at a 32-bit field of
// 2^31 or more (the fields before it are filled, the rest untouched).
bool ApplyProfile(const wire::PlayerInfo& m, PlayerProfile& profile);
// Gives every position a voice set of its sex's pool, each set at most once per pool.
void DrawVoices(TableState& t, const PlayState& play);
