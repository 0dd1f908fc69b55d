/*
 * Keeps a stack of live recorders linked through outer_: construction makes itself the active one,
 * destruction restores the one it hid, and Record appends an entry and then runs the while-shown
 * callback.
 */
#include "platform/MessageBoxRecorder.h"

namespace platform
{

namespace
{
MessageBoxRecorder* g_activeBoxes = nullptr;
}

MessageBoxRecorder::MessageBoxRecorder() : outer_(g_activeBoxes)
{
    g_activeBoxes = this;
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // Restores whatever was active at construction, so recorders must end in the reverse order of
    // their creation.
    g_activeBoxes = outer_;
}

MessageBoxRecorder* MessageBoxRecorder::Active()
{
    return g_activeBoxes;
}

void MessageBoxRecorder::Record(const QString& text, const QString& caption, MessageButtons buttons)
{
    entries_.push_back({text, caption, buttons});
    if (whileShown_)
        whileShown_();
}

} // namespace platform
