// The accessible tree of a window as a screen reader sees it, as text.
#pragma once

#include <QString>

class QObject;

namespace platform
{

// One line per visible object, indented by depth: its role, its name in quotes, then its value
// and the states a reader says (focused, checked, selected, unavailable). Invisible objects and
// everything under them are left out.
QString AccessibleTree(QObject* root);

} // namespace platform
