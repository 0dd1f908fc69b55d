// server's namespace sees the rooms it links, as the library does.
#pragma once

#include "server/cluster/Namespace.h"
#include "server/ops/Namespace.h"

namespace tolvane::server
{
using namespace tolvane::server::ops;
using namespace tolvane::server::cluster;
} // namespace tolvane::server
