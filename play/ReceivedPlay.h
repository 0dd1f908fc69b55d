// A play coming back from the server inside a turn message, the own one included.
#pragma once

#include "audio/Forward.h"
#include "play/Namespace.h"
#include "play/TableCards.h"
#include "rules/rules.h"
#include "table/Forward.h"

#include <array>
#include <vector>

namespace wire
{
struct Turn;
}

namespace tolvane::play
{

// What a received play shows.
struct ReceivedPlayView {
    int Position = 0;
    bool Bubble = false; // a combination of points: the seat's bubble says so
    int TrickPoints = 0;
    // A play the server made for us: the old hand's images go, the hand kept is placed again.
    bool OwnCardsTaken = false;
    std::vector<std::int16_t> OldOwnPictures;
    // Another seat's play: its cards of the last two tricks go, the new ones are laid.
    TableCardColumn HidePrevious{};
    TableCardColumn HideCurrent{};
    int HideBubble = -1; // the position whose bubble goes, -1 none
    int First = 0;       // the first image element laid
    int Laid = 0;
    std::array<rules::CardWord, 33> Cards{};
    int Left = 0;               // cards the seat still holds
    int FinishMark = -1;        // the finishing order its mark shows, -1 none
    bool WatchedBottom = false; // a spectator's bottom seat played: laid from the free slots
};

// Records the play as the one to beat and lays another seat's cards out at its place.
void ShowReceivedPlay(AudioParts& audio, TableForm& f, const wire::Turn& m);
// The same in its two steps: the records (at layout scale x), then the controls.
void DecideReceivedPlay(TableState& t, double scaleX, const wire::Turn& m, ReceivedPlayView& view);
void ShowReceivedPlayView(AudioParts& audio, TableForm& f, const ReceivedPlayView& view);

} // namespace tolvane::play
