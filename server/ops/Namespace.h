// ops's namespace sees the rooms it links, as the library does.
#pragma once

#include "server/session/Namespace.h"

namespace tolvane::server::ops
{
using namespace tolvane::server::session;
} // namespace tolvane::server::ops
