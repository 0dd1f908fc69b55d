// The rules page shipped with the game ("rules.html" among the shipped files): the card order,
// the combinations and bombs, the point cards, 游 and 名, the tax, and the table's keys. Shown in
// a window of our own, so that it needs neither a browser nor the network.
#pragma once

#include <QString>

class QWidget;

namespace platform
{

// Where the page is; empty when it is not there.
QString RulesPagePath();
// Opens the page in a window of its own (one at a time: a second call raises it) and returns
// that window; with no page shipped, says so in a message box and returns null.
QWidget* ShowRulesPage(QWidget* parent);

} // namespace platform
