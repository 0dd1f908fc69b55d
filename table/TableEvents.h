// Connects the window's control events to the table handlers; called once by the MainForm
// constructor.
#pragma once

class TableForm;

void ConnectTableEvents(TableForm& f);
