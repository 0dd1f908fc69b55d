// The word filter, the history's word wrap, "chat.txt" and the voice file names.
#include "audio/WavHeader.h"
#include "chat/ChatFilter.h"
#include "chat/ChatWrap.h"
#include "chat/Phrases.h"
#include "chat/VoicePhrases.h"
#include "table/TableState.h"
#include "wire/Text.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane::chat;

// Each case runs the whole filter; the two cases with "fu淫ck" and "王淫八" show that the words are
// removed one after another in list order, not all at once.
TEST(FilterChat, RemovesEachWordInListOrder)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"a clean line, 干净的一句", "a clean line, 干净的一句"},
        {"FUCK and Shit stay, motherfucker goes", "FUCK and Shit stay, motherer goes"},
        {"淫雨霏霏", "雨霏霏"},       // the one-character word, also inside harmless words
        {"fuckshit淫", ""},           // only banned words: an empty line
        {"你这个王八羔子", "你这个"}, // the long form goes whole
        {"fu淫ck", ""},               // a word formed by an earlier removal goes too
        {"王淫八", "王八"},           // one formed for an earlier entry stays
        {"毛泽东邓小平江泽民胡锦涛法轮功", ""},
        {"操你妈操他妈操她妈色情做爱", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterChat(c.in), c.out) << c.in.toStdString();
    // Pins the list at 15 entries, so adding or dropping a word must update this count.
    EXPECT_EQ(BannedWords.size(), 15u);
}

TEST(AddWrapped, BreaksByColumnsAndIndentsContinuations)
{
    // 22 double-width characters fill 44 columns, so the following "a" still fits on the first row
    // but "b" moves to the next one.
    const QString wide(22, QChar(0x4E2D)); // 中, two columns each
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        const char* name;
        QString text;
        QStringList lines;
    } cases[] = {
        {"empty", "", {}},
        {"short", "abc", {"abc"}},
        {"ends at a NUL", QString("ab") + QChar(0) + "cd", {"ab"}},
        {"60 columns", QString(60, 'x'), {QString(45, 'x'), " " + QString(15, 'x')}},
        {"100 columns",
         QString(100, 'x'),
         {QString(45, 'x'), " " + QString(43, 'x'), " " + QString(12, 'x')}},
        {"double-width", wide + "ab" + wide, {wide + "a", " b" + wide}},
        {"pairs stay whole", emoji.repeated(30), {emoji.repeated(23), " " + emoji.repeated(7)}},
    };
    // A 60-column line splits into 45 columns and a continuation of 15 that starts with one space;
    // text stops at the first NUL, and a character made of two UTF-16 units is never split.
    for (const auto& c : cases)
        EXPECT_EQ(WrapChatLine(c.text, ChatHistoryColumns), c.lines) << c.name;
}

TEST(ChatPhrases, ReadsTheKeysOneToNumInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chat.txt");
    auto write = [&](const QString& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(wire::EncodeAnsi(text));
    };
    // A missing file gives an empty list.
    EXPECT_EQ(ReadChatPhrases(path), QStringList());

    // Only keys 1..num are read, in key order whatever their order in the file; values are
    // trimmed, so " 二 " becomes "二", and key 4 lies past num and is dropped.
    write("[chat]\r\nnum=3\r\n3=三\r\n1=一\r\n2= 二 \r\n4=四\r\n");
    EXPECT_EQ(ReadChatPhrases(path), (QStringList{"一", "二", "三"}));
    write("[chat]\r\nnum=3\r\n1=a\r\n3=c\r\n");
    // A missing key inside the range keeps its slot as an empty string.
    EXPECT_EQ(ReadChatPhrases(path), (QStringList{"a", "", "c"}));
    write("[chat]\r\nnum=three\r\n1=a\r\n");
    // A num that is not a number or is negative gives no phrases.
    EXPECT_EQ(ReadChatPhrases(path), QStringList());
    write("[chat]\r\nnum=-2\r\n1=a\r\n");
    EXPECT_EQ(ReadChatPhrases(path), QStringList());
    write("[chat]\r\nnum=2000000000\r\n1=a\r\n");
    // A huge num is capped at MaxChatPhrases entries.
    EXPECT_EQ(ReadChatPhrases(path).size(), MaxChatPhrases);

    // The file shipped beside the client.
    const QStringList shipped =
        ReadChatPhrases(qEnvironmentVariable("TOLVANE_SOURCE_DIR") + "/chat/chat.txt");
    // The shipped file must hold at least five phrases and no empty slot.
    EXPECT_GE(shipped.size(), 5);
    EXPECT_FALSE(shipped.contains(QString()));
}

// Every set the fixture hands out, with both sexes and every voice phrase, must name a file whose
// WAV header reads.
TEST(VoiceFiles, EveryNameTheVoiceDrawGivesIsAPlayableFile)
{
    const QString folder = qEnvironmentVariable("TOLVANE_SOURCE_DIR") + "/common/tianjin/";
    SeatProfile who;
    who.VoiceGroup = "27";
    for (const char* set : {"10", "20", "30", "40"})
        for (int sex : {0, 1})
            for (const VoicePhrase& phrase : VoicePhrases) {
                who.VoiceSet = set;
                who.Sex = std::uint8_t(sex);
                who.VoiceKind = sex != 0 ? 3 : 2;
                const QString path = VoiceFileName(folder, who, VoiceLetter, phrase.Number);
                EXPECT_TRUE(ReadWavHeader(path).has_value()) << path.toStdString();
            }

    // Male, set "20", phrase 5.
    who.VoiceSet = "20";
    who.Sex = 1;
    who.VoiceKind = 3;
    // The name is "v" followed by group 27, set 20, sex 1, kind 3, letter a and number 5.
    EXPECT_EQ(VoiceFileName("/v/", who, 'a', 5), "/v/v272013a5.wav");
    // Nothing that could lead out of the folder.
    who.VoiceSet = "../../x";
    // A set holding path parts, a letter of '.', or an empty group each give an empty name.
    EXPECT_EQ(VoiceFileName("/v/", who, 'a', 5), QString());
    who.VoiceSet = "20";
    EXPECT_EQ(VoiceFileName("/v/", who, '.', 5), QString());
    who.VoiceGroup.clear();
    EXPECT_EQ(VoiceFileName("/v/", who, 'a', 5), QString());
}
