// The user's ways out of the table: the exit confirmation, the notice that ends the stay, and
// the borderless window's own title-bar buttons.
#pragma once

#include <QString>

class MainForm;

// The exit button of the button row, the close button and Esc: shows or hides frmExit.
void ToggleExitWindow(MainForm& f);
// frmExit's leave button: the leave notice when connected, the table reset, back to the hall.
void LeaveTable(MainForm& f);
// Shows frmOtherExit with text, centred over the table and on top.
void ShowOtherExitNotice(MainForm& f, const QString& text);
// Either button of frmOtherExit.
void AcknowledgeOtherExit(MainForm& f);
