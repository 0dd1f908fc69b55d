#pragma once
// loadgen's namespace sees the folders it links, as the program does: the server's loop (rules
// and wire are used by their own names).
#include "server/loop/Namespace.h"

namespace tolvane::loadgen
{
using namespace tolvane::server::loop;
}
