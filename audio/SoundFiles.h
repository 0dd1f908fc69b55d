#pragma once

#include "audio/Namespace.h"

#include <array>

namespace tolvane::audio
{

// The sound files, relative to "<program dir>/../common/". The folder is shared with the
// platform's other games, so the names are fixed.
namespace SoundFiles
{

inline constexpr char Background[] = "music/majiang.wav";   // looped background tune
inline constexpr char CountdownAlert[] = "music/tishi.wav"; // own-turn countdown below 6 s
inline constexpr char CardSelect[] = "pk/sys020.wav";       // raising a card of the own hand
inline constexpr char CardDeselect[] = "pk/sys030.wav";     // lowering it again
inline constexpr char HintButton[] = "pk/sys110.wav";
inline constexpr char PassButton[] = "pk/sys080.wav";
inline constexpr char CardsLaid[] = "pk/sys070.wav"; // any play arriving on the table
inline constexpr char HandWon[] = "pk/sys121.wav";
inline constexpr char HandLost[] = "pk/sys150.wav";
inline constexpr char Deal[] = "voices/sys010.wav";

// Every file above; the build copies them next to the client and the tests check each one.
inline constexpr std::array<const char*, 10> All = {
    Background, CountdownAlert, CardSelect, CardDeselect, HintButton,
    PassButton, CardsLaid,      HandWon,    HandLost,     Deal};

} // namespace SoundFiles

} // namespace tolvane::audio
