#include "platform/ExitRecorder.h"

namespace platform
{

namespace
{
ExitRecorder* g_active = nullptr;
}

ExitRecorder::ExitRecorder() : outer_(g_active)
{
    g_active = this;
}

ExitRecorder::~ExitRecorder()
{
    g_active = outer_;
}

ExitRecorder* ExitRecorder::Active()
{
    return g_active;
}

} // namespace platform
