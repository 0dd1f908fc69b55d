// Typing and sending: the chat box, whispers by avatar, the throttle and the chat window.
#include "chat/ChatEntry.h"

#include "ChatFixture.h"
#include "TestWait.h"
#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "wire/ClientMessages.h"

#include <QApplication>
#include <QTest>
#include <functional>

using namespace tolvane::chat;

namespace
{

// One expected chat packet: the line as it reads in the record, and the value at offset 11, which
// is 0 for a public line and the addressed seat's flag for a whisper.
struct Sent {
    QString text;
    int target;
};

struct ComposeCase {
    const char* name;
    std::function<void(ChatTable&)> steps; // set by the test body, see below
    std::vector<Sent> sent;
    QString box;         // the chat box afterwards
    QStringList history; // the chat window's list afterwards
};

} // namespace

using Composing = ChatTable;

TEST_F(Composing, LinesWhispersThePrefixAndTheThrottle)
{
    // The line the chat window's list receives when the throttle refuses a line.
    const QString tooFast = QStringLiteral("（发送消息太快！）");
    const std::vector<ComposeCase> cases = {
        {"public line",
         [](ChatTable& t) {
             // A public line goes out with the sender's name and 说道 in front, addressed to 0.
             t.Type("hello");
             t.Enter();
         },
         {{"Nalice说道： hello", 0}},
         "",
         {}},
        {"whisper to the player across",
         [](ChatTable& t) {
             // An avatar click sets a whisper prefix; the whisper goes out as the bare text,
             // addressed to that seat's flag (4 here).
             t.ClickAvatar(2);
             t.Type("hi");
             t.Enter();
         },
         {{"hi", 4}},
         "",
         {}},
        {"a second avatar replaces the prefix and keeps the text",
         [](ChatTable& t) {
             t.Type("hi");
             // A second avatar click rewrites the prefix in the box and keeps the text typed after
             // it.
             t.ClickAvatar(2);
             EXPECT_EQ(t.f.Window.Chat->Text(), QStringLiteral("你对Ncarol说 ：hi"));
             t.ClickAvatar(3);
             EXPECT_EQ(t.f.Window.Chat->Text(), QStringLiteral("你对Ndave说 ：hi"));
             t.Enter();
         },
         {{"hi", 8}},
         "",
         {}},
        {"backspace into the prefix ends the whisper",
         [](ChatTable& t) {
             t.ClickAvatar(1);
             t.Type("ab");
             // The caret is placed right after the prefix, so one backspace reaches into it; the
             // whole prefix goes and the line becomes public.
             t.f.Window.Chat->SetSelStart(int(QStringLiteral("你对Nbob说 ：").size()));
             t.Key(Qt::Key_Backspace);
             EXPECT_EQ(t.f.Window.Chat->Text(), QStringLiteral("ab"));
             t.Enter();
         },
         {{"Nalice说道： ab", 0}},
         "",
         {}},
        {"backspace after the prefix keeps the whisper",
         [](ChatTable& t) {
             t.ClickAvatar(1);
             t.Type("abc");
             // Deleting within the text after the prefix keeps the whisper: abc becomes ab, still
             // sent to flag 2.
             t.Key(Qt::Key_Backspace);
             t.Enter();
         },
         {{"ab", 2}},
         "",
         {}},
        {"an empty line sends nothing but starts the throttle",
         [](ChatTable& t) {
             // Even an empty Enter starts the 800 ms throttle, so the next line is refused, the
             // refusal appears in the chat window and the box is cleared.
             t.Enter();
             t.Type("late");
             t.Enter();
         },
         {},
         "",
         {tooFast}},
        {"the bare prefix sends nothing",
         [](ChatTable& t) {
             // A prefix followed only by spaces counts as empty: nothing goes out and the box
             // keeps its text.
             t.ClickAvatar(1);
             t.Type("  ");
             t.Enter();
         },
         {},
         "你对Nbob说 ：  ",
         {}},
        {"a second line within 800 ms is refused, a third after it goes",
         [](ChatTable& t) {
             t.Type("one");
             t.Enter();
             t.Type("two");
             t.Enter();
             // Waits up to 3 s for the throttle timer to set ChatAllowed again before the third
             // line is sent.
             ASSERT_TRUE(WaitFor([&] { return t.f.Chat.State.ChatAllowed; }, 3000));
             t.Type("three");
             t.Enter();
         },
         {{"Nalice说道： one", 0}, {"Nalice说道： three", 0}},
         "",
         {tooFast}},
        {"the send button ignores the throttle",
         [](ChatTable& t) {
             t.Type("one");
             t.Enter();
             t.Type("two");
             // The send button AnNiu(0) sends even while Enter would be refused.
             QTest::mouseClick(t.f.Window.AnNiu(0), Qt::LeftButton);
         },
         {{"Nalice说道： one", 0}, {"Nalice说道： two", 0}},
         "",
         {}},
        {"whisper to a seat whose flag is not known yet goes out in the prefix's words",
         [](ChatTable& t) {
             // A seat flag of 0 sends the whisper as a public record, worded from the prefix with
             // the sender's name in front.
             t.f.Window.Table.Seats[1].SeatFlag = 0;
             t.ClickAvatar(1);
             t.Type("hi");
             t.Enter();
         },
         {{"Nalice对Nbob说 ：hi", 0}},
         "",
         {}},
        {"no whisper from the own avatar or before the login",
         [](ChatTable& t) {
             // Clicking the own avatar, or any avatar once SeatedActive is cleared, sets no
             // prefix.
             t.ClickAvatar(0);
             t.f.Window.Table.SeatedActive = false;
             t.ClickAvatar(1);
             EXPECT_EQ(t.f.Window.Chat->Text(), QString());
         },
         {},
         "",
         {}},
        {"a spectator cannot send",
         [](ChatTable& t) {
             // In spectator mode neither Enter nor the send button sends anything, and the typed
             // text stays in the box.
             t.f.Window.Table.SpectatorMode = true;
             t.Type("hi");
             t.Enter();
             QTest::mouseClick(t.f.Window.AnNiu(0), Qt::LeftButton);
         },
         {},
         "hi",
         {}},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start for every case: throttle open, no whisper, empty box and history.
        f.Window.TimerChat->stop();
        f.Chat.State = ChatState{};
        f.Window.Chat->SetText(QString());
        f.Chat.Talk->Text1->Clear();
        f.Window.Table.SpectatorMode = false;
        f.Window.Table.SeatedActive = true;
        f.Window.Table.Seats[1].SeatFlag = 2;
        Queued();

        c.steps(*this);
        std::vector<wire::Packet> packets = Queued();
        ASSERT_EQ(packets.size(), c.sent.size());
        for (std::size_t i = 0; i < packets.size(); ++i) {
            // Every chat packet has command code 19, 1 at offset 6 and 0 at offset 9; offset 11
            // carries the target.
            EXPECT_EQ(packets[i].CommandCode(), 19);
            EXPECT_EQ(packets[i][6], 1);
            EXPECT_EQ(TextOf(packets[i]), c.sent[i].text);
            EXPECT_EQ(packets[i][11], c.sent[i].target);
            EXPECT_EQ(packets[i][9], 0);
        }
        EXPECT_EQ(f.Window.Chat->Text(), c.box);
        EXPECT_EQ(History(), c.history);
    }
}

TEST_F(Composing, TheHistoryStartsAfreshPastAHundredLines)
{
    // 101 lines put the list past a hundred, so the next keystroke in the chat box clears it.
    for (int i = 0; i < 101; ++i)
        f.Chat.Talk->Text1->AddItem(QString::number(i));
    Type("x");
    EXPECT_EQ(f.Chat.Talk->Text1->ListCount(), 0);
}

TEST_F(Composing, ChatWindowOpensAndClosesFromTheLabelTheButtonAndAltC)
{
    TalkWindow* talk = f.Chat.Talk;
    QTest::mouseClick(f.Window.Lbchat, Qt::LeftButton);
    EXPECT_TRUE(talk->isVisible());
    QTest::mouseClick(f.Window.Lbchat, Qt::LeftButton);
    EXPECT_FALSE(talk->isVisible());
    // In the same place on the table wherever the table window stands.
    const QPoint onTable = talk->pos() - f.Window.pos();
    f.Window.move(f.Window.pos() + QPoint(37, 21));
    QTest::mouseClick(f.Window.Lbchat, Qt::LeftButton);
    EXPECT_EQ(talk->pos() - f.Window.pos(), onTable);
    QTest::mouseClick(f.Window.Lbchat, Qt::LeftButton);
    QTest::mouseClick(f.Window.AnNiu(1), Qt::LeftButton);
    EXPECT_TRUE(talk->isVisible());
    // A click on the window's Label1 closes it.
    QTest::mouseClick(talk->Label1, Qt::LeftButton);
    EXPECT_FALSE(talk->isVisible());

    // Alt then C: on the table it opens the window, in the window's list it closes it.
    QTest::keyClick(f.Window.Pic1, Qt::Key_Alt);
    QTest::keyClick(f.Window.Pic1, Qt::Key_C);
    EXPECT_TRUE(talk->isVisible());
    // Alt and C must come one after the other; an X in between breaks the sequence.
    QTest::keyClick(talk->Text1, Qt::Key_Alt);
    QTest::keyClick(talk->Text1, Qt::Key_X);
    QTest::keyClick(talk->Text1, Qt::Key_C);
    EXPECT_TRUE(talk->isVisible()) << "another key between Alt and C";
    QTest::keyClick(talk->Text1, Qt::Key_Alt);
    QTest::keyClick(talk->Text1, Qt::Key_C);
    EXPECT_FALSE(talk->isVisible());
    // The chord in the chat box opens it too and types nothing.
    Key(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(talk->isVisible());
    EXPECT_EQ(f.Window.Chat->Text(), QString());
}

TEST_F(Composing, AfterAClickOnTheFeltAltThenCOpensTheChatWindow)
{
    f.Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window));
    f.Window.Chat->setFocus();
    // The chat box has focus and the click lands on the felt at (500, 400); keys then go to
    // whatever widget holds focus, and Alt then C must still open the window without typing into
    // the chat box.
    QTest::mouseClick(f.Window.Pic1, Qt::LeftButton, {}, QPoint(500, 400));
    // Keys go where the keyboard focus is, as a person's keys do.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Alt);
    QTest::keyClick(focus, Qt::Key_C);
    EXPECT_TRUE(f.Chat.Talk->isVisible());
    EXPECT_EQ(f.Window.Chat->Text(), QString());
}

// The line goes out in the chat record: its first 100 characters in GBK from offset 16, zeros to
// the end of the packet (100 double-byte characters end at 215); an empty line sends nothing.
TEST_F(Composing, TheRecordCarriesTheLineCutToAHundredCharacters)
{
    struct Case {
        QString text;
        QByteArray expected;
    };
    // 100 two-byte characters and then an x: cutting at 100 characters drops the x and keeps 200
    // bytes.
    const QString zh(100, QChar(0x4E2D)); // 中, two bytes
    QByteArray zhBytes;
    for (int i = 0; i < 100; ++i)
        zhBytes += "\xD6\xD0";
    // 101 ASCII characters are cut to 100, the mixed line keeps its GBK bytes, and an empty line
    // sends nothing.
    const Case cases[] = {
        {QString(100, QLatin1Char('a')), QByteArray(100, 'a')},
        {QString(100, QLatin1Char('a')) + QLatin1Char('b'), QByteArray(100, 'a')},
        {zh + QStringLiteral("x"), zhBytes},
        {QStringLiteral("hi 你好"), QByteArray("hi \xC4\xE3\xBA\xC3")},
        {QString(), QByteArray()},
    };
    const QString prefix = QStringLiteral("你对Ncarol说 ：");
    for (const Case& c : cases) {
        // A whisper goes out bare, so the line is exactly the text.
        f.Chat.State.WhisperPrefix = prefix;
        f.Chat.State.WhisperTarget = 4;
        wire::Chat message = NewChatMessage(f.Window);
        ComposeChat(f.Chat, f.Window, message, prefix + c.text);
        const std::vector<wire::Packet> sent = Queued();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(sent.empty()) << "an empty line";
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const wire::Packet& p = sent[0];
        EXPECT_EQ(p.CommandCode(), wire::CmdChat);
        EXPECT_EQ(p[6], 1);
        EXPECT_EQ(p[11], 4);
        // Only the expected bytes are read from TextOffset; the loop after them checks that every
        // byte up to PacketSize is zero, so nothing longer was written.
        const auto text = p.Field(wire::TextOffset, std::size_t(c.expected.size()));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(text.data()), qsizetype(text.size())),
                  c.expected);
        for (std::size_t i = wire::TextOffset + std::size_t(c.expected.size());
             i < wire::PacketSize; ++i)
            ASSERT_EQ(p[i], 0) << "offset " << i;
    }
}
