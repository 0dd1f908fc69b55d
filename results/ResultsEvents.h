// Connects the window's control events to the results handlers; called once by the MainForm
// constructor.
#pragma once

class ResultsForm;

void ConnectResultsEvents(ResultsForm& f);
