#pragma once
// lobby's namespace sees the folders it links, as its library does.
#include "chat/Namespace.h"
#include "results/Namespace.h"

namespace tolvane::lobby
{
using namespace tolvane::chat;
using namespace tolvane::results;
} // namespace tolvane::lobby
