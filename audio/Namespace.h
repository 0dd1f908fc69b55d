#pragma once
// audio's namespace sees the folders it links, as its library does.
#include "table/Namespace.h"

namespace tolvane::audio
{
using namespace tolvane::table;
} // namespace tolvane::audio
