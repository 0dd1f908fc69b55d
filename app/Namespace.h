#pragma once
// app's namespace sees the folders it links, as its library does.
#include "protocol/Namespace.h"

namespace tolvane::app
{
using namespace tolvane::protocol;
} // namespace tolvane::app
