// base's namespace sees the rooms it links, as the library does.
#pragma once

#include "server/loop/Namespace.h"

namespace tolvane::server::base
{
using namespace tolvane::server::loop;
} // namespace tolvane::server::base
