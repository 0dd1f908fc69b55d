// Connects the window's control events to the results handlers; called once by app when it puts
// the client together.
#pragma once

struct ResultsParts;
class TableForm;

void ConnectResultsEvents(ResultsParts& results, TableForm& f);
