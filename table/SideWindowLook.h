// The table's look for the small windows over it (chat, phrases, settings, history): the record
// board's cream ground, brown rim and dark title bar with the window's title, and lists to match.
#pragma once

#include <QColor>

class QWidget;
class QLabel;

// Dresses a borderless window (set its title and object name first) and returns its title bar.
// ground: the colour behind its controls; pictures pre-blended against a matte pass the matte.
// close: the window's close control, if any, moved into the title bar's right end.
QLabel* DressSideWindow(QWidget* window, const QColor& ground = QColor(0xfc, 0xf4, 0xde),
                        QWidget* close = nullptr);
