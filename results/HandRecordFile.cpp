/*
 * Stores and restores the eight record lists of the results page in an INI file in the program
 * directory, one section per hand number, with a count key per list and one key per line.
 * SaveHandRecord writes every list that exists; LoadHandRecord reads the same keys back, first
 * bringing each list to the stored count and then setting each line's text.
 */
#include "results/Namespace.h"
#include "results/HandRecordFile.h"

#include "platform/ProgramDir.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "util/classIniFile.h"

#include <cmath>
#include <vector>

namespace tolvane::results
{

namespace
{

// Lists 0..7 of results.Score->State, the same indices on save and load.
constexpr int RecordLists = 8;
// More lines than any result page has; a count beyond it is a damaged file, not a page.
constexpr int MaxRecordLines = 1000;

} // namespace

QString HandRecordPath()
{
    return platform::ProgramPath(QStringLiteral("\\info.lz"));
}

QString HandRecordSection(int n)
{
    return QStringLiteral("juNum:") + QString::number(n);
}

QString HandRecordCountKey(int list)
{
    return QStringLiteral("count( ") + QString::number(list) + QStringLiteral(" )");
}

QString HandRecordLineKey(int list, int line)
{
    return HandRecordCountKey(list) + QStringLiteral("( ") + QString::number(line) +
           QStringLiteral(" )");
}

void SaveHandRecord(ResultsParts& results, int n)
{
    classIniFile ini;
    ini.INIFileName(HandRecordPath());
    std::vector<platform::ProfileEntry> entries;
    for (int i = 0; i < RecordLists; ++i) {
        const platform::ListBoxControl* list = results.Score->State(i);
        // A list State does not give is skipped, on load as well.
        if (!list)
            continue;
        entries.push_back({HandRecordCountKey(i), QString::number(list->ListCount())});
        for (int j = 0; j < list->ListCount(); ++j)
            entries.push_back({HandRecordLineKey(i, j), list->List(j)});
    }
    // Load reads only lines below the stored count, so line keys beyond it are never shown.
    ini.WriteIniKeys(HandRecordSection(n), entries);
}

void LoadHandRecord(ResultsParts& results, int n)
{
    if (n == 0)
        return;
    classIniFile ini;
    ini.INIFileName(HandRecordPath());
    const QString section = HandRecordSection(n);
    for (int i = 0; i < RecordLists; ++i) {
        platform::ListBoxControl* list = results.Score->State(i);
        if (!list)
            continue;
        const QString c = ini.GetIniKey(section, HandRecordCountKey(i));
        if (c.isEmpty())
            continue;
        bool ok = false;
        // Read as a number and rounded, so "2.6" gives 3; NaN, infinity and counts outside 0..1000
        // leave the list untouched.
        const double number = c.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            continue;
        const double rounded = std::nearbyint(number);
        if (rounded < 0 || rounded > MaxRecordLines)
            continue;
        const int k = int(rounded);
        // Padding with one-space rows, then removing from the end, leaves exactly k rows before
        // their text is set.
        while (list->ListCount() < k)
            list->AddItem(QStringLiteral(" "));
        for (int j = list->ListCount() - 1; j >= k; --j)
            list->RemoveItem(j);
        for (int j = 0; j < k; ++j) {
            const QString v = ini.GetIniKey(section, HandRecordLineKey(i, j));
            if (QListWidgetItem* item = list->item(j))
                item->setText(v.isEmpty() ? QStringLiteral(" ") : v);
        }
    }
}

} // namespace tolvane::results
