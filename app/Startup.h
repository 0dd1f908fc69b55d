// Start-up of the main window: runs once from Form_Load.
#pragma once

class MainForm;

void RunStartup(MainForm& f);
