#include "platform/MessageBoxRecorder.h"

namespace platform
{

namespace
{
MessageBoxRecorder* g_active = nullptr;
}

MessageBoxRecorder::MessageBoxRecorder() : outer_(g_active)
{
    g_active = this;
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    g_active = outer_;
}

MessageBoxRecorder* MessageBoxRecorder::Active()
{
    return g_active;
}

void MessageBoxRecorder::Record(const QString& text, const QString& caption, MessageButtons buttons)
{
    entries_.push_back({text, caption, buttons});
    if (whileShown_)
        whileShown_();
}

} // namespace platform
