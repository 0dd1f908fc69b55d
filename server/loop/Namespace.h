#pragma once
// server/loop's namespace: it links no other folder of ours.
namespace tolvane::server::loop
{
}
