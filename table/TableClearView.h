// The table's controls between hands: no cards, fans, bubbles, turn buttons, clock or finishing
// marks; the points back to 0. Its records are ClearTableRecords' (table/TableState.h).
#pragma once

#include "table/Namespace.h"

namespace tolvane::table
{

class TableForm;

void ClearTableControls(TableForm& f);

} // namespace tolvane::table
