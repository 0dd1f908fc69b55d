// The screen size every layout decision uses: the primary screen, or TOLVANE_SCREEN=WIDTHxHEIGHT
// so that the small-screen layout can be tried on any machine.
#pragma once

#include <QSize>

namespace platform
{

QSize ScreenSize();

} // namespace platform
