/*
 * Tests for the platform's Qt widget wrappers and helpers: image and label controls, control
 * arrays, list and text boxes, message boxes, window operations, twip conversion and caret
 * blinking. Each test builds its widgets on the stack, drives them with QTest input or direct
 * calls, and checks properties or QSignalSpy counts. The message box test relies on
 * MessageBoxRecorder objects nesting, so that the newest one takes each call. The caret test
 * depends on CaretBlink changing the application-wide cursor flash time and putting it back when
 * destroyed.
 */
#include "platform/CaretBlink.h"
#include "platform/ControlArray.h"
#include "platform/ImageControl.h"
#include "platform/LabelControl.h"
#include "platform/ListBoxControl.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/TextBoxControl.h"
#include "platform/Twips.h"
#include "platform/WindowOps.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Makes a solid pixmap of the given size; the tests only compare sizes, so the colour is never
// checked.
QPixmap Filled(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::red);
    return p;
}

} // namespace

TEST(ImageControl, TakesPictureSizeUnlessStretched)
{
    QWidget host;
    // The 10x10 size set first shows that SetPicture replaces any earlier size with the picture's
    // 40x30.
    ImageControl plain(&host);
    plain.resize(10, 10);
    plain.SetPicture(Filled(40, 30));
    EXPECT_EQ(plain.size(), QSize(40, 30));

    ImageControl stretched(&host);
    stretched.SetStretch(true);
    // With stretch on, a 40x30 picture must not shrink a control sized 90x120.
    stretched.resize(90, 120);
    stretched.SetPicture(Filled(40, 30));
    EXPECT_EQ(stretched.size(), QSize(90, 120));
    // Turning stretch off gives the picture its own size back.
    stretched.SetStretch(false);
    EXPECT_EQ(stretched.size(), QSize(40, 30));
}

TEST(ImageControl, ReportsButtonsClicksAndDoubleClicks)
{
    QWidget host;
    host.resize(200, 200);
    ImageControl image(&host);
    image.setGeometry(10, 10, 50, 50);
    // The host is shown so that QTest mouse events reach the child at its local position.
    host.show();
    QSignalSpy down(&image, &ImageControl::MouseDown);
    QSignalSpy up(&image, &ImageControl::MouseUp);
    QSignalSpy click(&image, &ImageControl::Click);
    QSignalSpy dbl(&image, &ImageControl::DblClick);

    QTest::mouseClick(&image, Qt::RightButton, {}, QPoint(5, 6));
    ASSERT_EQ(down.count(), 1);
    // Argument 0 of MouseDown is the button and argument 2 is the local point, here the (5, 6)
    // passed to mouseClick.
    EXPECT_EQ(down[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(down[0][2].toPoint(), QPoint(5, 6));
    EXPECT_EQ(up.count(), 1);
    EXPECT_EQ(click.count(), 0) << "only the left button clicks";

    QTest::mouseClick(&image, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(click.count(), 1);
    // mouseDClick sends its own press and release before the double click, so DblClick is counted
    // separately from Click.
    QTest::mouseDClick(&image, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(dbl.count(), 1);
}

TEST(ControlArray, BadIndexIsHarmlessAndNewElementsCopyElementZero)
{
    QWidget host;
    ControlArray<ImageControl> cards;
    // Elements are created with indices 0 to 2; any index outside 0..Count()-1 returns null rather
    // than failing.
    cards.Create(&host, QStringLiteral("cardImage0"), 3);
    ASSERT_EQ(cards.Count(), 3);
    EXPECT_EQ(cards(-1), nullptr);
    EXPECT_EQ(cards(3), nullptr);
    int touched = 0;
    // With runs the callback only for an existing element, so index 7 is skipped and only index 1
    // counts.
    cards.With(7, [&](ImageControl&) { ++touched; });
    cards.With(1, [&](ImageControl&) { ++touched; });
    EXPECT_EQ(touched, 1);

    // Element 0 is sized and shown first so the test can tell which of its properties a loaded
    // element copies.
    cards(0)->resize(90, 120);
    cards(0)->show();
    // Loading index 5 with three elements raises Count to 6 but leaves indices 3 and 4 empty.
    ImageControl* added = cards.Load(5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(cards.Count(), 6);
    EXPECT_EQ(cards(4), nullptr) << "a gap stays empty";
    EXPECT_EQ(added->size(), QSize(90, 120));
    // The new element takes element 0's size but starts hidden, although element 0 is shown.
    EXPECT_TRUE(added->isHidden());
    EXPECT_EQ(added->Index(), 5);
    // A loaded element's object name is the base name, an underscore and its index.
    EXPECT_EQ(host.findChild<ImageControl*>(QStringLiteral("cardImage0_5")), added);
    EXPECT_EQ(cards.Load(5), added) << "loading twice gives the same element";
    int visited = 0;
    cards.ForEach([&](ImageControl&) { ++visited; });
    // ForEach skips the empty slots: indices 0, 1, 2 and 5 give 4 visits out of a Count of 6.
    EXPECT_EQ(visited, 4);
}

TEST(LabelControl, ShowsMarkupAsPlainText)
{
    LabelControl label;
    label.SetCaption(QStringLiteral("<b>x</b>"));
    // Plain text format keeps the markup literal, so Caption returns exactly what was set.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.Caption(), QStringLiteral("<b>x</b>"));
    label.SetForeColorValue(255); // red in the original's colour values
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // 65280 is 0x00FF00 and comes out pure green, while 255 came out pure red: red sits in the low
    // byte and green in the next.
    label.SetForeColorValue(65280);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

TEST(ListBoxControl, LinesSelectionAndTopLine)
{
    ListBoxControl list;
    list.resize(100, 60);
    list.show();
    // An empty list has no selection (-1) and its top line is 0.
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.TopIndex(), 0);
    for (int i = 0; i < 30; ++i)
        list.AddItem(QString::number(i));
    EXPECT_EQ(list.ListCount(), 30);
    EXPECT_EQ(list.List(29), QStringLiteral("29"));
    // Reading past the last line, index 30 of 30, gives an empty string.
    EXPECT_EQ(list.List(30), QString());
    list.SetListIndex(4);
    EXPECT_EQ(list.ListIndex(), 4);
    list.SetListIndex(99);
    // An out-of-range selection clears it to -1 rather than keeping index 4.
    EXPECT_EQ(list.ListIndex(), -1);
    list.SetTopIndex(10);
    EXPECT_EQ(list.TopIndex(), 10);
    // A negative index is ignored; only RemoveItem(0) brings the count from 30 to 29.
    list.RemoveItem(-1);
    list.RemoveItem(0);
    EXPECT_EQ(list.ListCount(), 29);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
}

TEST(TextBoxControl, CaretAndSwallowedKeys)
{
    TextBoxControl box;
    box.SetText(QStringLiteral("hello"));
    box.SetSelStart(2);
    EXPECT_EQ(box.SelStart(), 2);
    box.SetSelStart(50);
    // A caret position past the end is clamped to the text length, 5 for "hello".
    EXPECT_EQ(box.SelStart(), 5);

    // Calling SwallowKey from a KeyDown handler stops that key from editing the text; KeyDown
    // itself is still emitted.
    QObject::connect(&box, &TextBoxControl::KeyDown, &box, [&box](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return)
            box.SwallowKey();
    });
    QSignalSpy keys(&box, &TextBoxControl::KeyDown);
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_A);
    // Both keys raise KeyDown, but only A edits: the caret sat at the end after the clamp, so
    // "hello" becomes "helloa" and Return adds nothing.
    EXPECT_EQ(keys.count(), 2);
    EXPECT_EQ(box.Text(), QStringLiteral("helloa"));
}

TEST(MessageBox, RecorderCapturesAndAnswersAndNests)
{
    MessageBoxRecorder outer;
    // With no answer set, the recorder returns MsgOk for a message box with the default buttons.
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("本游戏需从游戏大厅中启动！"),
                             QStringLiteral("警告")),
              MsgOk);
    {
        // The inner recorder takes every call while it lives, so the outer one never sees the
        // YesNo box.
        MessageBoxRecorder inner;
        inner.SetAnswer(MsgNo);
        EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("q"), QStringLiteral("c"),
                                 MessageButtons::YesNo),
                  MsgNo);
        ASSERT_EQ(inner.Count(), 1);
        EXPECT_EQ(inner.Entries()[0].buttons, MessageButtons::YesNo);
    }
    ShowMessageBox(nullptr, QStringLiteral("again"), QStringLiteral("c"));
    // Only the calls made outside the inner recorder's life reach the outer one: the first and the
    // last.
    ASSERT_EQ(outer.Count(), 2);
    EXPECT_EQ(outer.Entries()[0].text, QStringLiteral("本游戏需从游戏大厅中启动！"));
    EXPECT_EQ(outer.Entries()[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(outer.Entries()[1].text, QStringLiteral("again"));
}

TEST(WindowOps, StateTopmostOpacityAndZOrder)
{
    QWidget window;
    window.resize(100, 100);
    window.show();
    SetTopmost(&window, true);
    EXPECT_TRUE(IsTopmost(&window));
    // Changing the topmost flag must leave a shown window visible.
    EXPECT_TRUE(window.isVisible()) << "changing flags must not hide the window";
    SetTopmost(&window, false);
    EXPECT_FALSE(IsTopmost(&window));

    SetWindowState(&window, WindowState::Minimized);
    EXPECT_EQ(GetWindowState(&window), WindowState::Minimized);
    SetWindowState(&window, WindowState::Normal);
    EXPECT_EQ(GetWindowState(&window), WindowState::Normal);

    SetOpacity(&window, 200);
    // Opacity is given on a 0 to 255 scale: 200 becomes about 0.784.
    EXPECT_NEAR(window.windowOpacity(), 200 / 255.0, 0.01);

    QWidget a(&window), b(&window);
    BringToFront(&a);
    // BringToFront moves the widget to the end of its parent's child list and SendToBack moves it
    // to the start.
    EXPECT_EQ(window.children().last(), &a);
    SendToBack(&a);
    EXPECT_EQ(window.children().first(), &a);

    // The conversions use 15 twips per pixel: 11940 / 15 = 796, 15360 / 15 = 1024 and 800 * 15 =
    // 12000.
    EXPECT_EQ(TwipsToPixels(11940), 796);
    EXPECT_EQ(TwipsToPixels(15600 - 240), 1024);
    EXPECT_EQ(PixelsToTwips(800), 12000);
}

TEST(CaretBlink, RestsWithoutInputAndBlinksAgainOnAKey)
{
    // The desktop flash time is read first so the end of the test can check that CaretBlink
    // restores it.
    const int desktop = QGuiApplication::styleHints()->cursorFlashTime();
    {
        QLineEdit box;
        box.show();
        CaretBlink caret(50);
        EXPECT_TRUE(caret.Blinking());
        // QTRY_VERIFY keeps processing events until the caret stops blinking; at rest the
        // application-wide flash time is 0.
        QTRY_VERIFY(!caret.Blinking());
        EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);

        QTest::keyClick(&box, Qt::Key_A);
        EXPECT_TRUE(caret.Blinking());
        EXPECT_EQ(box.text(), QStringLiteral("a")); // the key itself still reaches the box
        QTRY_VERIFY(!caret.Blinking());
    }
    // Once the CaretBlink is destroyed, the flash time is the desktop's value again.
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), desktop);
}
