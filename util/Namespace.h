#pragma once
// util's namespace sees the folders it links, as its library does.

namespace tolvane::util
{
} // namespace tolvane::util
