// Connects the window's control events to the results handlers; called once by app when it puts
// the client together.
#pragma once

#include "results/Namespace.h"
#include "table/Forward.h"

namespace tolvane::results
{

struct ResultsParts;

void ConnectResultsEvents(ResultsParts& results, TableForm& f);

} // namespace tolvane::results
