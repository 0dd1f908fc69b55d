#pragma once
// options' namespace sees the folders it links, as the library does: none of the project's.
namespace tolvane::options
{
}
