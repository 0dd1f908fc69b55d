// The own hand's selection: a card is selected exactly when its image stands above the hand's
// base line. There is no other record of it.
#pragma once

#include "audio/Forward.h"
#include "play/Namespace.h"
#include "table/Forward.h"

#include <vector>

namespace platform
{
class ImageControl;
}

namespace tolvane::play
{

struct PlayParts;

// The image showing slot of the own hand; nullptr for a slot outside the hand or a bad picture.
platform::ImageControl* HandCard(TableForm& f, int slot);
bool IsHandPicture(const TableForm& f, int index);
bool IsRaised(const TableForm& f, const platform::ImageControl& card);
// Top = base line − Height / 5.
void RaiseCard(TableForm& f, platform::ImageControl& card);
void LowerAllCards(TableForm& f);
// For each slot of the own hand, whether its image stands raised.
std::vector<bool> RaisedSlots(TableForm& f);
// Raises the given slots of the own hand; slots outside it are skipped.
void RaiseSlots(TableForm& f, const std::vector<int>& chosen);

// cardImage0 mouse down: button 1 left (raise or lower, with its sound), 2 right (play).
void OnCardMouseDown(PlayParts& play, AudioParts& audio, TableForm& f, int index, int button);

} // namespace tolvane::play
