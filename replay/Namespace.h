#pragma once
// replay's namespace sees the folders it links, as its library does.
#include "app/Namespace.h"

namespace tolvane::replay
{
using namespace tolvane::app;
} // namespace tolvane::replay
