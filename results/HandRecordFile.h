// "\info.lz": the result page of every hand played at this table, one INI section per hand, so
// the record and hero boards can page back through them.
#pragma once

#include "results/Namespace.h"

#include <QString>

namespace tolvane::results
{

struct ResultsParts;

// Program directory + "\info.lz".
QString HandRecordPath();
// Section "juNum:" + n; keys "count( i )" and "count( i )( j )".
QString HandRecordSection(int n);
QString HandRecordCountKey(int list);
QString HandRecordLineKey(int list, int line);

// Writes the eight record lists State(0..7) as hand n (key by key over what was there).
void SaveHandRecord(ResultsParts& results, int n);
// Puts hand n back into State(0..7); n = 0 does nothing. A list whose count key is missing or
// unreadable stays as it is; a missing line shows as one space.
void LoadHandRecord(ResultsParts& results, int n);

} // namespace tolvane::results
