// Ends the client at once. While an ExitRecorder exists the exit is recorded instead and the
// call returns, so callers must return right after calling it.
#pragma once

namespace platform
{

void ExitProgram(int code = 0);

} // namespace platform
