/*
 * Tests for the INI-style profile reader and writer. A fixture writes raw bytes into a temporary
 * directory, calls GetPrivateProfileString or WritePrivateProfileString(s), and compares either
 * the returned value or the exact bytes left in the file. The tests pin down case-insensitive
 * lookup, deletion by missing key or value, creation of files and sections, the value length cut,
 * line-break flattening, tolerance of malformed bytes, the agreement between the one-key and
 * several-key writers, and that a write changing nothing leaves the file untouched.
 */
#include "platform/PrivateProfile.h"

#include "wire/Text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

class PrivateProfile : public ::testing::Test
{
protected:
    // Files live in the fixture's temporary directory, which is removed with the fixture.
    QString Path(const char* name = "t.ini") const { return dir.filePath(QLatin1String(name)); }
    void Put(const QByteArray& bytes, const char* name = "t.ini") const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Contents(const char* name = "t.ini") const
    {
        QFile f(Path(name));
        // A file that cannot be opened reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Get(const QString& section, const QString& key) const
    {
        return GetPrivateProfileString(section, key, QStringLiteral("<none>"), Path());
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PrivateProfile, ReadsWithoutRegardToCase)
{
    // The input holds a comment line, a value with spaces around it, and a quoted value whose
    // inner spaces must survive.
    Put("; comment\r\n[Chat]\r\nNum = 3 \r\nquoted=\" x \"\r\n[other]\r\nnum=9\r\n");
    EXPECT_EQ(Get(QStringLiteral("chat"), QStringLiteral("NUM")), QStringLiteral("3"));
    // The quotes are stripped but the spaces inside them are kept.
    EXPECT_EQ(Get(QStringLiteral("CHAT"), QStringLiteral("quoted")), QStringLiteral(" x "));
    EXPECT_EQ(Get(QStringLiteral("other"), QStringLiteral("num")), QStringLiteral("9"));
    EXPECT_EQ(Get(QStringLiteral("chat"), QStringLiteral("missing")), QStringLiteral("<none>"));
    EXPECT_EQ(Get(QStringLiteral("nosection"), QStringLiteral("num")), QStringLiteral("<none>"));
}

TEST_F(PrivateProfile, MissingFileReadsAsDefaultAndIsNotCreated)
{
    const QString path = Path("absent.ini");
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("a"), QStringLiteral("b"), QString(), path),
              QString());
    // Deleting a key or a whole section of a file that does not exist succeeds without creating
    // the file.
    EXPECT_TRUE(
        WritePrivateProfileString(QStringLiteral("a"), QStringLiteral("b"), std::nullopt, path));
    EXPECT_TRUE(WritePrivateProfileString(QStringLiteral("a"), std::nullopt, std::nullopt, path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PrivateProfile, WritesCreateAndKeepEveryOtherLine)
{
    // Bytes that are not valid GBK and a malformed header must survive untouched.
    const QByteArray original = "junk before\n[juNum:1]\ncount( 0 )=2\n\xFF\xFE raw\n"
                                "[broken\nno equals sign\n\n[Chat]\nnum=1\n";
    // Lines ending in LF, a header without a closing bracket, a line with no "=" and bytes outside
    // the text encoding are all present in the file before the writes.
    Put(original);
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("JUNUM:1"), QStringLiteral("new"),
                                          QStringLiteral("值"), Path()));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("chat"), QStringLiteral("NUM"),
                                          QStringLiteral("2"), Path()));
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("fresh"), QStringLiteral("k"),
                                          QStringLiteral("v"), Path()));
    // The new key is added at the end of its section with CRLF, num=1 is rewritten with the key as
    // the writer spelled it, an unknown section is appended at the end, and every other byte stays
    // as it was.
    const QByteArray expected = "junk before\n[juNum:1]\ncount( 0 )=2\n\xFF\xFE raw\n"
                                "new=\xD6\xB5\r\n"
                                "[broken\nno equals sign\n\n[Chat]\nNUM=2\n"
                                "[fresh]\r\nk=v\r\n";
    EXPECT_EQ(Contents(), expected);
    EXPECT_EQ(Get(QStringLiteral("juNum:1"), QStringLiteral("new")), QStringLiteral("值"));
    // "[broken" has no closing bracket, so it is no section header and no lookup can find keys
    // under it.
    EXPECT_EQ(Get(QStringLiteral("broken"), QStringLiteral("x")), QStringLiteral("<none>"));
}

TEST_F(PrivateProfile, NoKeyDeletesSectionNoValueDeletesKey)
{
    Put("[a]\r\nk1=1\r\nk2=2\r\n[b]\r\nk=3\r\n");
    ASSERT_TRUE(
        WritePrivateProfileString(QStringLiteral("A"), QStringLiteral("K1"), std::nullopt, Path()));
    EXPECT_EQ(Contents(), QByteArray("[a]\r\nk2=2\r\n[b]\r\nk=3\r\n"));
    // A missing key deletes the whole section, header included, even though an empty value is also
    // passed.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("a"), std::nullopt, QString(), Path()));
    EXPECT_EQ(Contents(), QByteArray("[b]\r\nk=3\r\n"));
}

TEST_F(PrivateProfile, CreatesTheFileAndCutsLongValues)
{
    const QString path = Path("new.ini");
    // The value is 1500 characters, but only the first 1023 are stored.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("s"), QStringLiteral("long"),
                                          QString(1500, QLatin1Char('x')), path));
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("s"), QStringLiteral("long"), {}, path),
              QString(1023, QLatin1Char('x')));
    // A double-byte character across the cut is dropped whole.
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("s"), QStringLiteral("zh"),
                                          QString(1022, QLatin1Char('x')) + QStringLiteral("中中"),
                                          path));
    // 1022 x's plus the first double-byte character would need 1024 bytes, one past the 1023
    // limit, so that character is dropped whole instead of being split.
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("s"), QStringLiteral("zh"), {}, path),
              QString(1022, QLatin1Char('x')));
}

TEST_F(PrivateProfile, ValuesCannotAddLines)
{
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("s"), QStringLiteral("k"),
                                          QStringLiteral("a\r\n[evil]\r\nx=1"), Path()));
    EXPECT_EQ(Get(QStringLiteral("evil"), QStringLiteral("x")), QStringLiteral("<none>"));
    // Each CR and each LF in the value becomes a space, so the written text cannot begin a line or
    // a section of its own.
    EXPECT_EQ(Get(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("a  [evil]  x=1"));
}

TEST_F(PrivateProfile, MalformedFilesNeverBreakReading)
{
    // Empty bytes, embedded NULs, stray brackets and equals signs, a lead byte with nothing after
    // it, and 5000 bytes of 0xFF.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("\0\0\0[\0]=\0", 9),
        QByteArray("[[[[\n]]]]\n===\n[s\n=\n"),
        QByteArray("[s]\nk=\xD6"), // a lead byte at the very end
        QByteArray(5000, '\xFF'),
    };
    // Only the absence of a crash is checked here, so the results are discarded.
    for (const QByteArray& in : inputs) {
        Put(in);
        (void)Get(QStringLiteral("s"), QStringLiteral("k"));
        (void)Get(QString(), QString());
    }
    Put("[s]\nk=\xD6");
    // A lone lead byte at the end of the file still reads as one character rather than being lost.
    EXPECT_EQ(Get(QStringLiteral("s"), QStringLiteral("k")).size(), 1);
}

TEST_F(PrivateProfile, SeveralKeysAtOnceWriteWhatOneByOneWrites)
{
    const QByteArray original = "[juNum:1]\ncount( 0 )=2\n\xFF\xFE raw\n\n[Chat]\nnum=1\n";
    // The entries include a key that exists with other case, the same key twice, a key with a line
    // break, a key that looks like a header, and a key after it.
    const ProfileEntry entries[] = {{QStringLiteral("COUNT( 0 )"), QStringLiteral("3")},
                                    {QStringLiteral("new"), QStringLiteral("值")},
                                    {QStringLiteral("new"), QStringLiteral("again")},
                                    {QStringLiteral("line\nbreak"), QStringLiteral("a\rb")},
                                    {QStringLiteral(" [x]"), QStringLiteral("header?")},
                                    {QStringLiteral("after"), QStringLiteral("1")}};
    for (const char* section : {"juNum:1", "fresh"}) {
        // Both the first four entries and all six are tried, first in an existing section and then
        // in one the writes must create.
        for (std::span<const ProfileEntry> some : {std::span<const ProfileEntry>(entries).first(4),
                                                   std::span<const ProfileEntry>(entries)}) {
            Put(original, "one.ini");
            for (const ProfileEntry& e : some)
                ASSERT_TRUE(WritePrivateProfileString(QLatin1String(section), e.key, e.value,
                                                      Path("one.ini")));
            Put(original);
            ASSERT_TRUE(WritePrivateProfileStrings(QLatin1String(section), some, Path()));
            // The batch writer must give byte for byte what the same entries give when written one
            // at a time.
            EXPECT_EQ(Contents(), Contents("one.ini")) << section << some.size();
        }
    }
}

TEST_F(PrivateProfile, AWriteThatChangesNothingLeavesTheFileAlone)
{
    // The file is dated long ago: a rewrite would give it the current time. (Inode numbers
    // cannot tell: a replaced file's number is soon reused.)
    const QDateTime longAgo(QDate(2000, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The modification time is compared with a fixed date set below; any rewrite of the file would
    // replace it with the current time.
    const auto untouched = [&] {
        return QFileInfo(Path()).fileTime(QFileDevice::FileModificationTime) == longAgo;
    };
    Put("[s]\r\nk=v\r\n");
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(untouched());
    // The value is the same as the stored one: the call still reports success but leaves the file
    // alone.
    EXPECT_TRUE(WritePrivateProfileString(QStringLiteral("s"), QStringLiteral("k"),
                                          QStringLiteral("v"), Path()));
    EXPECT_TRUE(untouched()) << "one key";
    const ProfileEntry same[] = {{QStringLiteral("k"), QStringLiteral("v")}};
    EXPECT_TRUE(WritePrivateProfileStrings(QStringLiteral("s"), same, Path()));
    EXPECT_TRUE(untouched()) << "several keys";
    const ProfileEntry other[] = {{QStringLiteral("k"), QStringLiteral("w")}};
    EXPECT_TRUE(WritePrivateProfileStrings(QStringLiteral("s"), other, Path()));
    // A real change rewrites the file, so its modification time is no longer the old date.
    EXPECT_FALSE(untouched());
    EXPECT_EQ(Contents(), QByteArray("[s]\r\nk=w\r\n"));
}
