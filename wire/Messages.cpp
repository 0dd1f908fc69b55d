/*
 * Decides from a server-to-client packet's table row whether watchers see it and whether a kept
 * hand holds it; unknown codes give false.
 */
#include "wire/Messages.h"

namespace wire
{

namespace
{

// A Yes rule always passes; a Public rule passes only non-whispers.
bool Allows(bool isRule, bool isPublic, const Packet& p)
{
    return isRule || (isPublic && !IsWhisper(p));
}

} // namespace

bool WatchersSee(const Packet& p)
{
    const MessageRow* row = FindDown(p.CommandCode());
    return row != nullptr &&
           Allows(row->watchers == Watchers::Yes, row->watchers == Watchers::Public, p);
}

bool HandKeeps(const Packet& p)
{
    const MessageRow* row = FindDown(p.CommandCode());
    return row != nullptr && Allows(row->kept == Kept::Yes, row->kept == Kept::Public, p);
}

} // namespace wire
