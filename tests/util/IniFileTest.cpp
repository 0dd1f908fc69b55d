/*
 * Exercises classIniFile on a file in a temporary directory. A read before any write returns an
 * empty string and creates nothing, and written keys read back. Deleting a key or a whole section
 * returns an empty string and removes only what it names.
 */
#include "util/classIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane::util;

TEST(classIniFile, WritesReadsAndDeletes)
{
    QTemporaryDir dir;
    classIniFile ini;
    EXPECT_TRUE(ini.INIFileName().isEmpty());
    ini.INIFileName(dir.filePath(QStringLiteral("info.lz")));

    EXPECT_EQ(ini.GetIniKey(QStringLiteral("juNum:1"), QStringLiteral("count( 0 )")), QString());
    EXPECT_FALSE(QFile::exists(ini.INIFileName())) << "reading creates nothing";

    ini.WriteIniKey(QStringLiteral("juNum:1"), QStringLiteral("count( 0 )"), QStringLiteral("3"));
    ini.WriteIniKey(QStringLiteral("juNum:1"), QStringLiteral("count( 0 )( 1 )"),
                    QStringLiteral("  第1游  "));
    ini.WriteIniKey(QStringLiteral("chat"), QStringLiteral("num"), QStringLiteral("2"));
    // The keys were written as juNum:1 and count( 0 ) and are read here in upper case, so lookups
    // of section and key ignore case.
    EXPECT_EQ(ini.GetIniKey(QStringLiteral("JUNUM:1"), QStringLiteral("COUNT( 0 )")),
              QStringLiteral("3"));
    EXPECT_EQ(ini.GetIniKey(QStringLiteral("juNum:1"), QStringLiteral("count( 0 )( 1 )")),
              QStringLiteral("第1游"))
        << "surrounding spaces are removed";

    EXPECT_EQ(ini.DelIniKey(QStringLiteral("juNum:1"), QStringLiteral("count( 0 )")), QString());
    EXPECT_EQ(ini.GetIniKey(QStringLiteral("juNum:1"), QStringLiteral("count( 0 )")), QString());
    // Deleting the section drops its remaining key, while the chat section stays readable.
    EXPECT_EQ(ini.DelIniSec(QStringLiteral("juNum:1")), QString());
    EXPECT_EQ(ini.GetIniKey(QStringLiteral("juNum:1"), QStringLiteral("count( 0 )( 1 )")),
              QString());
    EXPECT_EQ(ini.GetIniKey(QStringLiteral("chat"), QStringLiteral("num")), QStringLiteral("2"));
}
