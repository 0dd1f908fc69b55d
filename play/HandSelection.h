// The own hand's selection: a card is selected exactly when its image stands above the hand's
// base line. There is no other record of it.
#pragma once

#include <vector>

class PlayForm;
namespace platform
{
class ImageControl;
}

// The image showing slot of the own hand; nullptr for a slot outside the hand or a bad picture.
platform::ImageControl* HandCard(PlayForm& f, int slot);
bool IsHandPicture(const PlayForm& f, int index);
bool IsRaised(const PlayForm& f, const platform::ImageControl& card);
// Top = base line − Height / 5.
void RaiseCard(PlayForm& f, platform::ImageControl& card);
void LowerAllCards(PlayForm& f);
// Raises the given slots of the own hand; slots outside it are skipped.
void RaiseSlots(PlayForm& f, const std::vector<int>& chosen);

// cardImage0 mouse down: button 1 left (raise or lower, with its sound), 2 right (play).
void OnCardMouseDown(PlayForm& f, int index, int button);
