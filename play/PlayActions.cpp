#include "play/PlayActions.h"

void SubmitPlay(MainForm&) {}
void RunLeadHint(MainForm&) {}
void OnTableKeyDown(MainForm&, int, int) {}
