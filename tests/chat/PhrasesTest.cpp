// The phrase window: opening it from the two phrase labels and sending text and voice phrases.
#include "chat/Phrases.h"

#include "ChatFixture.h"
#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "chat/VoicePhrases.h"
#include "wire/Text.h"

#include <QFile>
#include <QTest>

using namespace tolvane::chat;

using Phrases = ChatTable;

namespace
{

// Sets the row as the list index, then double-clicks the centre of that row's rectangle on the
// viewport, which is the widget that gets the list's mouse input.
void DoubleClick(platform::ListBoxControl* list, int row)
{
    list->SetListIndex(row);
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

} // namespace

TEST_F(Phrases, TheTwoLabelsOpenSwitchAndCloseTheWindow)
{
    PhraseWindow* w = f.Chat.huifu;
    f.Chat.Talk->show();
    // The first label shows the text list and hides the talk window; the second switches to the
    // voice list, a second click on the label already showing closes the window, and Label1 closes
    // it as well.
    QTest::mouseClick(f.Window.imgword1, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(f.Chat.Talk->isVisible());
    EXPECT_FALSE(w->List1->isHidden());
    EXPECT_TRUE(w->List2->isHidden());
    QTest::mouseClick(f.Window.imgword2, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->List1->isHidden());
    EXPECT_FALSE(w->List2->isHidden());
    QTest::mouseClick(f.Window.imgword2, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    QTest::mouseClick(f.Window.imgword1, Qt::LeftButton);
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
    // The fixture's home points at dir_, and the file is read when the window opens, so it must be
    // written before the click.
    file.write(wire::EncodeAnsi("[chat]\r\nnum=2\r\n1=你好\r\n2=再见\r\n"));
    file.close();
    QTest::mouseClick(f.Window.imgword1, Qt::LeftButton);
    ASSERT_EQ(f.Chat.huifu->List1->ListCount(), 2);

    DoubleClick(f.Chat.huifu->List1, 0);
    ClickAvatar(3);
    Type("ignored");
    QTest::mouseClick(f.Window.imgword1, Qt::LeftButton);
    DoubleClick(f.Chat.huifu->List1, 1);
    std::vector<wire::Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 2u);
    // The first phrase goes public with the own nickname prefix; after the avatar click the second
    // goes to position 3 (flag 8) without a prefix, and the box is cleared.
    EXPECT_EQ(TextOf(sent[0]), QStringLiteral("Nalice说道： 你好"));
    // Byte 11 holds the target flag and byte 13 the voice letter, both 0 for a public text phrase.
    EXPECT_EQ(sent[0][11], 0);
    EXPECT_EQ(sent[0][13], 0);
    EXPECT_EQ(TextOf(sent[1]), QStringLiteral("再见"));
    EXPECT_EQ(sent[1][11], 8);
    EXPECT_EQ(f.Window.Chat->Text(), QString());
    EXPECT_FALSE(f.Chat.huifu->isVisible());
}

TEST_F(Phrases, AVoicePhraseIsSpokenHereAndMarkedForTheOthers)
{
    QTest::mouseClick(f.Window.imgword2, Qt::LeftButton);
    // Row 6 is phrase number 7.
    DoubleClick(f.Chat.huifu->List2, 6);
    std::vector<wire::Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TextOf(sent[0]), "Nalice说道： " + VoicePhrases[6].Text.toString());
    // Voice flag 1 at byte 9, letter 97 ('a') at byte 13, phrase number 7 at byte 15.
    EXPECT_EQ(sent[0][9], 1);
    EXPECT_EQ(sent[0][13], 97);
    EXPECT_EQ(sent[0][15], 7);
    // Own profile: set "10", female.
    EXPECT_EQ(f.Audio.Sound.CurrentPath(), f.Audio.Sound.VoiceFolder + "v271002a7.wav");
    EXPECT_FALSE(f.Chat.huifu->isVisible());

    // Numbers from 8 on are plain lines.
    SendPhrase(f.Chat, f.Audio, f.Window, "plain", 8);
    sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    // The letter byte keeps 97 even though the voice flag and number are 0.
    EXPECT_EQ(sent[0][9], 0);
    EXPECT_EQ(sent[0][15], 0);
    EXPECT_EQ(sent[0][13], 97);
}
