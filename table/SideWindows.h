// The table's side windows as one set, for the hide key.
#pragma once

#include "table/Namespace.h"

#include <QStringList>

class QWidget;

namespace tolvane::table
{

// The side windows the hide key puts away, by design name (a window's objectName).
QStringList HiddenBySideWindowKey();

// Hides each side window of form that exists and is shown (Information, Talk, huifu, VosSet,
// frmExit, Hero, Score, ChuPai), each on its own: one missing window does not keep the others up.
void HideSideWindows(QWidget& form);

} // namespace tolvane::table
