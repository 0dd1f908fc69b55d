#pragma once
// hall's namespace sees the folders it links, as its library does.

namespace tolvane::hall
{
} // namespace tolvane::hall
