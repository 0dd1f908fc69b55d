/*
 * Turns a level number into its title and a count into display text.
 */
#include "results/Namespace.h"
#include "results/LevelNames.h"

#include <QLocale>
#include <cmath>

namespace tolvane::results
{

QString LevelName(int n)
{
    if (n < 1 || n > LevelCount)
        return {};
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    const int tens = n / 10;
    const int units = n % 10;
    QString numeral;
    // For n=23: tens 2 gives 二, then 十, then 三; for n=10 the tens digit 1 is dropped and units 0
    // adds nothing, leaving 十.
    if (tens > 1)
        numeral += digits[tens];
    if (tens > 0)
        numeral += QStringLiteral("十");
    if (units > 0)
        numeral += digits[units];
    return QStringLiteral("第") + numeral + QStringLiteral("级");
}

QString CountText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // -0.0 compares equal to 0, so this assignment turns it into a positive zero.
    if (value == 0)
        value = 0; // no "-0"
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace tolvane::results
