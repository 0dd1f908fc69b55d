#include "platform/ProgramExit.h"

#include "platform/ExitRecorder.h"

#include <cstdio>
#include <cstdlib>

namespace platform
{

void ExitProgram(int code)
{
    if (ExitRecorder* recorder = ExitRecorder::Active()) {
        recorder->Record(code);
        return;
    }
    // Immediate, like ending the process: no window teardown, but what was written is kept.
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace platform
