// The user's ways out of the table: the exit confirmation, the notice that ends the stay, and
// the borderless window's own title-bar buttons.
#pragma once

#include <QString>

class MainForm;

// The dialog-button pictures of frmExit and frmOtherExit, once the picture tables are built.
void LoadExitWindowPictures(MainForm& f);
// The exit button, ImgClose and Escape: hides frmExit, or shows it centred over the table with
// its warning line only during a game one plays in.
void ToggleExitWindow(MainForm& f);
// frmExit's leave button: the leave notice when connected, the table reset, back to the hall.
void LeaveTable(MainForm& f);
// Shows frmOtherExit with text, centred over the table and on top.
void ShowOtherExitNotice(MainForm& f, const QString& text);
// Either button of frmOtherExit.
void AcknowledgeOtherExit(MainForm& f);
