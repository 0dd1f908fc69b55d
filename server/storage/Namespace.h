// storage links no other room of the server.
#pragma once

namespace tolvane::server::storage
{
} // namespace tolvane::server::storage
