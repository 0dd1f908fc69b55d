// The phrase window: opening it from the two phrase labels and sending text and voice phrases.
#include "chat/Phrases.h"

#include "ChatFixture.h"
#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "chat/VoicePhrases.h"
#include "platform/AnsiText.h"

#include <QFile>
#include <QTest>

using Phrases = ChatTable;

namespace
{

void DoubleClick(platform::ListBoxControl* list, int row)
{
    list->SetListIndex(row);
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

} // namespace

TEST_F(Phrases, TheTwoLabelsOpenSwitchAndCloseTheWindow)
{
    PhraseWindow* w = f.huifu;
    f.Talk->show();
    QTest::mouseClick(f.imgword1, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(f.Talk->isVisible());
    EXPECT_FALSE(w->List1->isHidden());
    EXPECT_TRUE(w->List2->isHidden());
    QTest::mouseClick(f.imgword2, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->List1->isHidden());
    EXPECT_FALSE(w->List2->isHidden());
    QTest::mouseClick(f.imgword2, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    QTest::mouseClick(f.imgword1, Qt::LeftButton);
    QTest::mouseClick(w->Label1, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    // The voice list: seven phrases numbered 1..7.
    ASSERT_EQ(w->List2->ListCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w->List2->item(i)->data(Qt::UserRole).toInt(), i + 1);
}

TEST_F(Phrases, ATextPhraseGoesToTheWhisperTargetWhileThePrefixIsInTheBox)
{
    QFile file(dir_.filePath("chat.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(platform::EncodeAnsi("[chat]\r\nnum=2\r\n1=你好\r\n2=再见\r\n"));
    file.close();
    QTest::mouseClick(f.imgword1, Qt::LeftButton);
    ASSERT_EQ(f.huifu->List1->ListCount(), 2);

    DoubleClick(f.huifu->List1, 0);
    ClickAvatar(3);
    Type("ignored");
    QTest::mouseClick(f.imgword1, Qt::LeftButton);
    DoubleClick(f.huifu->List1, 1);
    std::vector<Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(TextOf(sent[0]), QStringLiteral("Nalice说道： 你好"));
    EXPECT_EQ(sent[0][11], 0);
    EXPECT_EQ(sent[0][13], 0);
    EXPECT_EQ(TextOf(sent[1]), QStringLiteral("再见"));
    EXPECT_EQ(sent[1][11], 8);
    EXPECT_EQ(f.Chat->Text(), QString());
    EXPECT_FALSE(f.huifu->isVisible());
}

TEST_F(Phrases, AVoicePhraseIsSpokenHereAndMarkedForTheOthers)
{
    QTest::mouseClick(f.imgword2, Qt::LeftButton);
    DoubleClick(f.huifu->List2, 6);
    std::vector<Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TextOf(sent[0]), "Nalice说道： " + VoicePhrases[6].Text.toString());
    EXPECT_EQ(sent[0][9], 1);
    EXPECT_EQ(sent[0][13], 97);
    EXPECT_EQ(sent[0][15], 7);
    // Own profile: set "10", female.
    EXPECT_EQ(f.Sound.currentPath(), f.Sound.VoiceFolder + "v271002a7.wav");
    EXPECT_FALSE(f.huifu->isVisible());

    // Numbers from 8 on are plain lines.
    SendPhrase(f, "plain", 8);
    sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][9], 0);
    EXPECT_EQ(sent[0][15], 0);
    EXPECT_EQ(sent[0][13], 97);
}
