// State of the own play that is not part of the table model: the hint's candidate list and the
// source of the voice draw.
#pragma once

#include "play/Namespace.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane::play
{

struct PlayState {
    std::string HintText; // "#3 4#5 6 7" candidates of this turn
    int HintCount = 0;
    int HintIndex = 0; // the candidate the next press raises
    // The voice draw seeds from the time of day; a seed set here makes it repeatable.
    std::optional<std::uint32_t> VoiceSeed;

    bool operator==(const PlayState&) const = default;
};

} // namespace tolvane::play
