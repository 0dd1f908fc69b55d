#pragma once
// table's namespace sees the folders it links, as its library does.
#include "net/Namespace.h"

namespace tolvane::table
{
using namespace tolvane::net;
} // namespace tolvane::table
