#pragma once
// net's namespace sees the folders it links, as its library does.

namespace tolvane::net
{
} // namespace tolvane::net
