// session's namespace sees the rooms it links, as the library does.
#pragma once

#include "server/table/Namespace.h"

namespace tolvane::server::session
{
using namespace tolvane::server::table;
} // namespace tolvane::server::session
