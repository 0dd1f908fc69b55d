/*
 * Recorders nest like a stack: each new one becomes Active, and its destructor restores the one it
 * replaced.
 */
#include "platform/ExitRecorder.h"

namespace platform
{

namespace
{
ExitRecorder* g_activeExits = nullptr;
}

ExitRecorder::ExitRecorder() : outer_(g_activeExits)
{
    g_activeExits = this;
}

ExitRecorder::~ExitRecorder()
{
    g_activeExits = outer_;
}

ExitRecorder* ExitRecorder::Active()
{
    return g_activeExits;
}

} // namespace platform
