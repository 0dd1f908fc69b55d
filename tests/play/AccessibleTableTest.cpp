// The table through a screen reader's eyes (Qt accessibility, as AT-SPI hands it to Orca), and
// the hand by keyboard alone.
#include "PlayFixture.h"
#include "lobby/ExitWindow.h"
#include "play/HandKeys.h"
#include "play/HandSelection.h"
#include "table/TableAccessible.h"

#include <QAccessible>
#include <QTest>

using namespace tolvane::lobby;
using namespace tolvane::play;

using namespace rules;

namespace
{

QString NameOf(QObject* o)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Name) : QStringLiteral("<none>");
}

QAccessible::Role RoleOf(QObject* o)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    return i ? i->role() : QAccessible::NoRole;
}

class AccessibleTable : public PlayTable
{
protected:
    void SetUp() override
    {
        Deal(ThirteenCards());
        f.Window.show();
        f.Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window));
    }
    void Key(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }
    int RaisedCount()
    {
        int n = 0;
        for (bool up : RaisedSlots(f.Window))
            n += up;
        return n;
    }
};

TEST_F(AccessibleTable, SeatsCardsButtonsAndTheClockHaveNamesAndRoles)
{
    Send(TurnPacket(1, 8, 1));                                      // the user led; right is to act
    Send(TurnPacket(8, 1, 0, {MakeCard(Hearts, 9, 0)}, Single, 0)); // right plays 9♥; user's turn
    RaiseCard(f.Window, *Card(1));

    const struct {
        QObject* control;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {Card(0), QAccessible::ListItem, "黑桃 K"},
        {Card(1), QAccessible::ListItem, "红桃 10"},
        {Card(5), QAccessible::ListItem, "方块 Q"},
        {f.Window.Tou(0), QAccessible::Grouping, "自己：Nalice，30000金币，剩 13 张牌"},
        {f.Window.Tou(3), QAccessible::Grouping, "右边：Ndave，30000金币，剩 12 张牌"},
        {f.Window.cardImage3(0), QAccessible::Graphic, "Ndave出的 红桃 9"},
        {f.Window.shanImage(0), QAccessible::Graphic, "Nbob的牌，剩 13 张"},
        {f.Window.Operation(0), QAccessible::Button, "出牌"},
        {f.Window.Operation(1), QAccessible::Button, "提示"},
        {f.Window.Operation(2), QAccessible::Button, "不出"},
        {f.Window.AnNiu(2), QAccessible::Button, "继续"},
        {f.Window.AnNiu(8), QAccessible::Button, "退出"},
        {f.Window.Number, QAccessible::Clock, "轮到你出牌，还剩 15 秒"},
        {f.Window.Chat, QAccessible::EditableText, "聊天输入"},
        {f.Window.Sysmsg(0), QAccessible::List, "系统消息"},
        {f.Window.ImgDefen(0), QAccessible::StaticText, "你的当前得分"},
        {f.Window.LblDefen(2), QAccessible::StaticText, "Ncarol的当前得分：0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameOf(c.control), QString::fromUtf8(c.name))
            << c.control->objectName().toStdString();
        EXPECT_EQ(RoleOf(c.control), c.role) << c.name;
    }
    // A raised card says so; the names are worked out when asked, not kept.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(Card(1))->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(Card(0))->state().checked);
    EXPECT_EQ(CardName(16), QStringLiteral("小王"));
    EXPECT_EQ(CardName(17), QStringLiteral("大王"));
    EXPECT_EQ(CardName(18), QStringLiteral("牌背"));

    // A reader's press acts as the mouse: 提示 raises what beats the 9.
    LowerAllCards(f.Window);
    QAccessibleInterface* hint = QAccessible::queryAccessibleInterface(f.Window.Operation(1));
    hint->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(RaisedCount(), 1);
}

TEST_F(AccessibleTable, KeyboardAloneChoosesAndPlaysCards)
{
    Send(TurnPacket(1, 1, 1)); // the user leads
    f.Window.Chat->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f.Window.Chat);

    // From the empty chat box the arrows reach the hand: the focus is the cursor.
    Key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), Card(0));
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), Card(1));
    Key(Qt::Key_Space);
    EXPECT_TRUE(Raised(1));
    Key(Qt::Key_Space);
    EXPECT_FALSE(Raised(1));
    Key(Qt::Key_Up);
    Key(Qt::Key_Up); // already up: stays up
    EXPECT_TRUE(Raised(1));
    Key(Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), Card(12));
    Key(Qt::Key_Return);
    std::vector<wire::Packet> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][17], 1) << "the 10♥ alone";
    EXPECT_EQ(f.Window.Table.Seats[0].HandCount, 12);

    // The cursor's own card played: the cursor stays in the hand, no frame is left on the felt.
    Send(TurnPacket(1, 1, 1));
    Key(Qt::Key_Home);
    platform::ImageControl* played = Card(0);
    Key(Qt::Key_Space);
    Key(Qt::Key_Return);
    ASSERT_EQ(Queued().size(), 1u);
    EXPECT_FALSE(played->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), Card(0));

    // Typing stays typing: with text in the box the keys are the box's.
    f.Window.Chat->setFocus();
    QTest::keyClicks(f.Window.Chat, QStringLiteral("hi"));
    Key(Qt::Key_Left);
    Key(Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), f.Window.Chat);
    EXPECT_EQ(f.Window.Chat->Text(), QStringLiteral("h i"));
    f.Window.Chat->SetText(QString());

    // F3 passes while 不出 is up, and only then.
    Send(TurnPacket(8, 1, 0, {MakeCard(Spades, 16, 0)}, Single, 0)); // a 3: nothing beats it
    Key(Qt::Key_F3);
    sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][15], 1) << "a pass";
    Key(Qt::Key_F3);
    Key(Qt::Key_F2);
    EXPECT_TRUE(Queued().empty());

    // F4 is 继续 once the hand is over, and nothing while the button is dimmed.
    f.Window.Table.InGame = false;
    f.Window.Table.TableCleared = true;
    f.Window.AnNiu(2)->show();
    for (const bool locked : {true, false}) {
        f.Window.Table.ButtonLocked[2] = locked;
        Key(Qt::Key_F4);
        sent = Queued();
        ASSERT_EQ(sent.size(), locked ? 0u : 1u) << locked;
        if (!locked)
            EXPECT_EQ(sent[0].CommandCode(), 16);
    }
}

TEST_F(AccessibleTable, EscapeInTheChatBoxIsTheBoxsNotTheTables)
{
    f.Window.Chat->setFocus();
    QTest::keyClick(f.Window.Chat, Qt::Key_Escape);
    EXPECT_FALSE(f.Lobby.frmExit->isVisible());
    Card(0)->setFocus(); // on the table
    QTest::keyClick(Card(0), Qt::Key_Escape);
    EXPECT_TRUE(f.Lobby.frmExit->isVisible());

    // The question by keyboard: stay has the focus, Tab moves between the two, Esc stays.
    ExitWindow& question = *f.Lobby.frmExit;
    const int exits = exits_.Count(); // the fixture's table has no hall
    EXPECT_EQ(question.focusWidget(), question.pbCancel);
    QTest::keyClick(&question, Qt::Key_Tab);
    EXPECT_EQ(question.focusWidget(), question.pbCloseMe);
    QTest::keyClick(&question, Qt::Key_Tab);
    EXPECT_EQ(question.focusWidget(), question.pbCancel);
    QTest::keyClick(&question, Qt::Key_Escape);
    EXPECT_FALSE(question.isVisible());
    EXPECT_EQ(exits_.Count(), exits) << "Esc stays at the table";
}

} // namespace
