// The Operation buttons: play, hint, pass, sort, previous trick, restore.
#pragma once

class MainForm;

void OnOperationClick(MainForm& f, int index);
// The hint press: the lead hint, or the next candidate that beats the last play; with none the
// client passes by itself.
void OnHint(MainForm& f);
// Timerformer: the previous trick's view ends.
void EndPreviousTrickView(MainForm& f);

enum OperationButton {
    PlayButton = 0,
    HintButton,
    PassButton,
    SortButton,
    LastTrickButton,
    RestoreButton
};
