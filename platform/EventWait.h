// Waits that keep the window thread handling events (timers, sockets, window messages).
#pragma once

#include <functional>

namespace platform
{

// Processes events until condition() holds or timeoutMs passes (negative: no limit).
// Returns whether the condition held.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);
// Processes events for ms milliseconds.
void PumpFor(int ms);

} // namespace platform
