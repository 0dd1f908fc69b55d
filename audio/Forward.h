#pragma once
// The types of audio/ that other folders name by reference or pointer, without their
// definitions.

namespace tolvane::audio
{
struct AudioParts;
} // namespace tolvane::audio
