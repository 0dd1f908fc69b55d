// Connects the window's control events to the table handlers; called once by the MainForm
// constructor.
#pragma once

#include "table/Namespace.h"

namespace tolvane::table
{

class TableForm;

void ConnectTableEvents(TableForm& f);

} // namespace tolvane::table
