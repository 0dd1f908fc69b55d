// Level titles 第一级 .. 第四十级.
#pragma once

#include "results/Namespace.h"

#include <QString>

namespace tolvane::results
{

inline constexpr int LevelCount = 40;

// "第" + the Chinese numeral of n + "级" for n = 1..40; empty outside.
QString LevelName(int n);
// Shortest decimal form of a count: no separators, no fraction for whole values, no exponent.
QString CountText(double value);

} // namespace tolvane::results
