// table's namespace sees the rooms it links, as the library does.
#pragma once

#include "server/base/Namespace.h"
#include "server/storage/Namespace.h"

namespace tolvane::server::table
{
using namespace tolvane::server::base;
using namespace tolvane::server::storage;
} // namespace tolvane::server::table
