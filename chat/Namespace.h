#pragma once
// chat's namespace sees the folders it links, as its library does.
#include "audio/Namespace.h"
#include "util/Namespace.h"

namespace tolvane::chat
{
using namespace tolvane::audio;
using namespace tolvane::util;
} // namespace tolvane::chat
