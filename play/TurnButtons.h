// The Operation buttons: play, hint, pass, sort, previous trick, restore.
#pragma once

class PlayForm;

void OnOperationClick(PlayForm& f, int index);
// The hint press: the lead hint, or the next candidate that beats the last play; with none the
// client passes by itself.
void OnHint(PlayForm& f);
// Queues a pass for the own seat.
void QueuePass(PlayForm& f);
// Timerformer: the previous trick's view ends.
void EndPreviousTrickView(PlayForm& f);

enum OperationButton {
    PlayButton = 0,
    HintButton,
    PassButton,
    SortButton,
    LastTrickButton,
    RestoreButton
};
