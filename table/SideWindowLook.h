// The table's look for the small windows over it (chat, phrases, settings, history): the record
// board's cream ground, brown rim and dark title bar with the window's title, and lists to match.
#pragma once

#include "table/Namespace.h"

#include <QColor>
#include <QString>

class QWidget;
class QLabel;
namespace platform
{
class LabelControl;
}

namespace tolvane::table
{

// Dresses a borderless window (set its title and object name first) and returns its title bar.
// ground: the colour behind its controls; pictures pre-blended against a matte pass the matte.
// close: the window's close control, if any: kept at the title bar's right end, over it, at the
// top and size it has.
QLabel* DressSideWindow(QWidget* window, const QColor& ground = QColor(0xfc, 0xf4, 0xde),
                        QWidget* close = nullptr);
// A × for the title bar, named name: the close control to hand DressSideWindow.
platform::LabelControl* MakeTitleClose(QWidget* window, const QString& name);

} // namespace tolvane::table
