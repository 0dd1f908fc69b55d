#pragma once
// protocol's namespace sees the folders it links, as its library does.
#include "play/Namespace.h"
#include "lobby/Namespace.h"
#include "results/Namespace.h"
#include "chat/Namespace.h"

namespace tolvane::protocol
{
using namespace tolvane::play;
using namespace tolvane::lobby;
using namespace tolvane::results;
using namespace tolvane::chat;
} // namespace tolvane::protocol
