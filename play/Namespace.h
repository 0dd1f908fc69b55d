#pragma once
// play's namespace sees the folders it links, as its library does.
#include "audio/Namespace.h"

namespace tolvane::play
{
using namespace tolvane::audio;
} // namespace tolvane::play
