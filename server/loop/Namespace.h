// loop links no other room of the server.
#pragma once

namespace tolvane::server::loop
{
} // namespace tolvane::server::loop
