/*
 * Maps a score to a level and a level to its Chinese ordinal name, both bounded to levels 1
 * through 40.
 */
#include "server/table/PlayerProfile.h"

#include "server/table/Namespace.h"

#include <algorithm>

namespace tolvane::server::table
{

int PlayerProfile::LevelForScore(std::int64_t scorePoints)
{
    // A negative score counts as 0: 250 points gives 1 + 2 = 3, and 3900 or more points caps at
    // 40.
    const std::int64_t level = 1 + std::max<std::int64_t>(scorePoints, 0) / 100;
    return static_cast<int>(std::min<std::int64_t>(level, 40));
}

QString PlayerProfile::LevelName(int level)
{
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    level = std::clamp(level, 1, 40);
    QString numeral;
    const int tens = level / 10;
    const int ones = level % 10;
    // Level 23 gives "二十三"; levels 10 to 19 drop the leading digit, so 15 gives "十五"; level 10
    // gives just "十".
    if (tens >= 2)
        numeral += digits[tens];
    if (tens >= 1)
        numeral += QStringLiteral("十");
    if (ones > 0)
        numeral += digits[ones];
    return QStringLiteral("第") + numeral + QStringLiteral("级");
}

} // namespace tolvane::server::table
