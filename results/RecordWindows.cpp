#include "results/RecordWindows.h"

void OpenRecordBoard(MainForm&) {}
void OpenHeroBoard(MainForm&) {}
