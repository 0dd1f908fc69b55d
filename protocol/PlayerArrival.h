// Players announced at the table, their profiles, the voice draw and the ready marks.
#pragma once

class ProtocolForm;
struct Packet;
struct PlayerProfile;
struct TableState;
struct PlayState;

void OnPlayerInfo(ProtocolForm& f, const Packet& p); // command 20
void OnReady(ProtocolForm& f, const Packet& p);      // command 23

// Fills profile from a player-information packet, field by field; false at a 32-bit field of
// 2^31 or more (the fields before it are filled, the rest untouched).
bool DecodeProfile(const Packet& p, PlayerProfile& profile);
// Gives every position a voice set of its sex's pool, each set at most once per pool.
void DrawVoices(TableState& t, const PlayState& play);
