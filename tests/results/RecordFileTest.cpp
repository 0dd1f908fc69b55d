/*
 * Checks the hand record file. It keeps each hand's eight record-board pages in an INI section
 * named juNum:N, with one count key per page and one key per line, and it can load a saved hand
 * back onto the board. Fill replaces a page's lines. ReadRecordFile returns the file's text
 * decoded from the ANSI code page, or an empty string when the file cannot be opened.
 */
#include "ResultsFixture.h"
#include "results/HandRecordFile.h"
#include "util/classIniFile.h"
#include "wire/Text.h"

#include <QFile>

using namespace tolvane::results;

namespace
{

void Fill(platform::ListBoxControl* list, const QStringList& lines)
{
    list->Clear();
    for (const QString& line : lines)
        list->AddItem(line);
}

QString ReadRecordFile()
{
    QFile file(HandRecordPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return wire::DecodeAnsi(file.readAll());
}

} // namespace

// The first hand writes only section 1. Every page's count and each of its lines match the board.
TEST_F(ResultsTable, FirstHandWritesSectionOneWithEveryLine)
{
    ResultFields win = Draw(1);
    win.outcome = 1;
    win.total = 1000;
    win.finalAmount = 970;
    DeliverHand({win, Draw(2), Draw(4), Draw(8)});

    const QString text = ReadRecordFile();
    EXPECT_TRUE(text.contains("[juNum:1]"));
    EXPECT_FALSE(text.contains("[juNum:2]"));
    classIniFile ini;
    ini.INIFileName(HandRecordPath());
    for (int i = 0; i < 8; ++i) {
        const int count = f->Results.Score->State(i)->ListCount();
        EXPECT_EQ(ini.GetIniKey("juNum:1", QString("count( %1 )").arg(i)), QString::number(count));
        for (int j = 0; j < count; ++j)
            EXPECT_EQ(ini.GetIniKey("juNum:1", QString("count( %1 )( %2 )").arg(i).arg(j)),
                      f->Results.Score->State(i)->List(j))
                << i << " " << j;
    }
    // Empty lines are written as empty values, key and all; the file is GBK.
    EXPECT_TRUE(text.contains("count( 0 )( 1 )=\r\n") || text.contains("count( 0 )( 1 )=\n"));
    EXPECT_TRUE(text.contains(QString("count( 4 )( 0 )=最终分：970金币")));
    QFile raw(HandRecordPath());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes hold the ANSI encoding of the tax line, not its UTF-8 form.
    EXPECT_TRUE(raw.readAll().contains(wire::EncodeAnsi("扣税3%")));
}

// Saves hand 2 and hand 3 with different pages, then loads each back.
TEST_F(ResultsTable, ReloadingAnEarlierHandReplacesTheBoard)
{
    for (int i = 0; i < 8; ++i)
        Fill(f->Results.Score->State(i), {QString("hand2 list%1").arg(i), "", "第2游"});
    SaveHandRecord(f->Results, 2);
    for (int i = 0; i < 8; ++i)
        Fill(f->Results.Score->State(i),
             {"hand3 a", "hand3 b", "hand3 c", "hand3 d", QString("hand3 list%1").arg(i)});
    SaveHandRecord(f->Results, 3);

    // The empty second line comes back as a single space.
    LoadHandRecord(f->Results, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Lines(f->Results.Score->State(i)),
                  (QStringList{QString("hand2 list%1").arg(i), " ", "第2游"}))
            << i;

    // Fewer lines on the board than the page: the board grows.
    Fill(f->Results.Score->State(0), {"x"});
    LoadHandRecord(f->Results, 3);
    EXPECT_EQ(Lines(f->Results.Score->State(0)),
              (QStringList{"hand3 a", "hand3 b", "hand3 c", "hand3 d", "hand3 list0"}));
}

TEST_F(ResultsTable, MissingOrDamagedPagesLeaveTheBoard)
{
    for (int i = 0; i < 8; ++i)
        Fill(f->Results.Score->State(i), {QString("kept %1").arg(i), ""});
    const auto kept = [&] {
        for (int i = 0; i < 8; ++i)
            if (Lines(f->Results.Score->State(i)) != QStringList{QString("kept %1").arg(i), ""})
                return false;
        return true;
    };

    // A missing file and hand 0 leave every page as it was.
    LoadHandRecord(f->Results, 1); // no file at all
    EXPECT_TRUE(kept());
    LoadHandRecord(f->Results, 0);
    EXPECT_TRUE(kept());

    classIniFile ini;
    ini.INIFileName(HandRecordPath());
    ini.WriteIniKey("juNum:1", "count( 0 )", "1");
    ini.WriteIniKey("juNum:1", "count( 0 )( 0 )", "one");
    // The file now exists but has no section 7, so nothing loads.
    LoadHandRecord(f->Results, 7); // file present, section missing
    EXPECT_TRUE(kept());

    // A count that is not a number, is negative, is too large or overflows a double leaves every
    // page unchanged.
    for (const char* bad : {"abc", "-3", "99999999", "1e400"}) {
        ini.WriteIniKey("juNum:4", "count( 2 )", bad);
        LoadHandRecord(f->Results, 4);
        EXPECT_TRUE(kept()) << bad;
    }
    // A count with a missing line key shows that line as one space.
    ini.WriteIniKey("juNum:5", "count( 1 )", "2.4");
    ini.WriteIniKey("juNum:5", "count( 1 )( 0 )", "first");
    // A count of 2.4 gives two lines.
    LoadHandRecord(f->Results, 5);
    EXPECT_EQ(Lines(f->Results.Score->State(1)), (QStringList{"first", " "}));
    // Section 5 has no count for page 0, so page 0 keeps its lines.
    EXPECT_EQ(Lines(f->Results.Score->State(0)), (QStringList{"kept 0", ""}));
}

// When the file is deleted and the hand count is reset to 0, the next hand starts the file over
// with section 1 only.
TEST_F(ResultsTable, RecordFileGoneBetweenHandsIsWrittenAgain)
{
    DeliverHand({Draw(1), Draw(2), Draw(4), Draw(8)});
    ASSERT_TRUE(QFile::remove(HandRecordPath()));
    f->Window.Table.HandsPlayed = 0; // what the table reset leaves
    DeliverHand({Draw(1), Draw(2), Draw(4), Draw(8)});
    const QString text = ReadRecordFile();
    EXPECT_TRUE(text.contains("[juNum:1]"));
    EXPECT_FALSE(text.contains("[juNum:2]"));
}
