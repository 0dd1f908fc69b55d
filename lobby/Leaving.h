// The user's ways out of the table: the exit confirmation, the notice that ends the stay, and
// the borderless window's own title-bar buttons.
#pragma once

#include <QString>

class MainForm;

// The dialog-button pictures of frmExit and frmOtherExit, once the picture tables are built.
// (frmExit is shown and hidden by ToggleExitWindow, table/ButtonRow.h.)
void LoadExitWindowPictures(MainForm& f);
// frmExit's leave button: the leave notice when connected, the table reset, back to the hall.
void LeaveTable(MainForm& f);
// Shows frmOtherExit with text, centred over the table and on top.
void ShowOtherExitNotice(MainForm& f, const QString& text);
// Either button of frmOtherExit.
void AcknowledgeOtherExit(MainForm& f);
