// Connects the window's control events to the play handlers; called once by the MainForm
// constructor.
#pragma once

class PlayForm;

void ConnectPlayEvents(PlayForm& f);
