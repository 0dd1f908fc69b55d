#pragma once
// The types of play/ that other folders name by reference or pointer, without their
// definitions.

namespace tolvane::play
{
struct PlayParts;
struct PlayState;
} // namespace tolvane::play
