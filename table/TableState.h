// The model of the table: one record per screen position (0 own seat at the bottom, 1 left,
// 2 top, 3 right) and the table-wide flags and values. Handlers write it and update the screen
// themselves; nothing here notifies anybody.
#pragma once

#include "table/Namespace.h"
#include "rules/rules.h"

#include <QString>
#include <array>
#include <cstdint>

namespace tolvane::table
{

inline constexpr int SeatCount = 4;
inline constexpr int HandSlots = 33;
inline constexpr int ButtonCount = 10;
inline constexpr std::int16_t StartCountdownLength = 10;

struct SeatRecord {
    QString Account;           // empty: the seat is free
    std::uint8_t SeatFlag = 0; // 1, 2, 4 or 8 once the server names it
    std::int16_t PlayAnchorX = 0;
    std::int16_t PlayAnchorY = 0;
    std::int16_t SecondAnchorX = 0; // positions 1..3 only
    std::int16_t SecondAnchorY = 0;
    // Hand: slots 0..HandCount-1 in display order; HandPicture[i] is the card image element
    // showing slot i (-1: none).
    std::array<rules::CardWord, HandSlots> Hand{};
    std::array<std::int16_t, HandSlots> HandPicture{};
    std::array<std::uint16_t, HandSlots> HandSpare{};
    std::int16_t HandCount = 0;
    std::int32_t Points = 0;      // points taken in the current hand
    std::int16_t FinishValue = 0; // finishing order in the current hand, 0 while playing
    std::int16_t NextImage = 0;   // next card image element for this seat's played cards
    QString HandText;             // per-hand text kept by the turn and play handlers
    std::array<std::int32_t, 2> HandCounters{}; // per-hand counters kept by the same
    // What the seat's panel shows, kept here so that a handler decides without the controls: a
    // name (a player info announced the seat) and the ready mark.
    bool NameShown = false;
    bool ReadyShown = false;

    bool operator==(const SeatRecord&) const = default;
};

struct SeatProfile {
    QString Nickname;
    QString Avatar; // "m"/"w" and 1..2 digits
    std::uint8_t Sex = 0;
    QString Region;
    double ScorePoints = 0;
    double Credit = 0;
    double Coins = 0;
    std::array<double, 4> SpareCounts{};
    QString LevelName;
    std::int32_t Logins = 0;
    std::int32_t Drops = 0;
    std::int32_t Wins = 0;
    std::int32_t Losses = 0;
    QString Account;
    QString Title;
    QString VoiceGroup;
    QString VoiceSet;
    std::uint8_t VoiceKind = 0;
    double ExtraValue = 0;

    bool operator==(const SeatProfile&) const = default;
};

struct TableState {
    std::array<SeatRecord, SeatCount> Seats{};
    std::array<SeatProfile, SeatCount> Profiles{};

    bool InGame = false;
    bool SeatedActive = false;
    bool LoggedIn = false;
    bool SpectatorMode = false;
    std::int16_t WatchedBottomCount = 0; // a spectator's: the cards the bottom seat still holds
    bool Reconnected = false;
    std::uint16_t ReconnectAttempts = 0; // of the running reconnect; a table clear starts over
    std::int16_t SeatedCount = 0;
    std::int16_t ProfileMessages = 0;
    bool TableCleared = false;
    std::int16_t Countdown = 0;
    std::int16_t CountdownLength = StartCountdownLength;
    // The room's turn length from the login result: what the clock returns to after hidden mode.
    std::int16_t TurnLength = StartCountdownLength;
    std::uint8_t TimeoutLimit = 0;
    bool HiddenMode = false;
    bool OwnTurn = false;
    bool PlayEnabled = false;
    bool PlayPending = false;
    bool MustLead = false;
    std::int16_t TurnMessages = 0;
    bool LastTrickViewReady = false;
    bool HintPassed = false;  // 提示 found nothing to play and passed: the echo keeps the bubble
    bool HandGrouped = false; // the own hand grouped by count (the sort button), not rank order

    // The play to beat.
    int LastPlayType = rules::NoCombination;
    std::array<rules::CardWord, HandSlots> LastPlayCards{};
    std::int16_t LastPlayCount = 0;

    // Per position: entries 0..32 card image indices of the current (previous) trick, 33 the count.
    std::array<std::array<std::int16_t, 34>, SeatCount> TableCards{};
    std::array<std::array<std::int16_t, 34>, SeatCount> PreviousTableCards{};

    std::array<bool, ButtonCount> ButtonLocked{};
    QString WebPageUrl;
    std::array<bool, 4> MaleVoiceTaken{};
    std::array<bool, 4> FemaleVoiceTaken{};
    std::array<QString, SeatCount> SeatVoiceSet{};

    std::uint16_t TimeoutCount = 0;
    std::int32_t SilenceTicks = 0;
    std::int32_t HandsPlayed = 0;
    std::int16_t FinishCount = 0;
    // Own hand geometry of the current hand, in scaled pixels.
    std::int16_t HandBaseLine = 0;
    std::int16_t HandLeft = 0;
    int SpeakingPosition = -1; // the position whose speech bubble shows
    // Set by the hide key (F1 on Pic1 / Pic2); restoring the window leaves hidden mode.
    std::array<bool, 2> HideKeyFlags{};

    bool operator==(const TableState&) const = default;
};

// Screen position 0..3 of a seat flag: (seat of flag + 4 - own seat) mod 4.
int PositionOf(const TableState& state, int flag);
// The same for a given own seat flag.
int PositionOfFlag(int ownFlag, int flag);
// Empties the seat record's account, its panel marks and the profile fields a departure clears
// (the title, voice fields and ExtraValue stay). The controls of the position are cleared by
// ClearSeat (protocol).
void ClearSeatRecord(TableState& state, int position);
// The records of an empty table between hands at layout scale (x, y): play anchors, hand base
// line and left edge, no cards held, laid or listed. The controls are ClearTableControls'.
void ClearTableRecords(TableState& state, double x, double y);

} // namespace tolvane::table
