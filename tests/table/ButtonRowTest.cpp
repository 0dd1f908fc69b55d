#include "table/ButtonRow.h"

#include "TableTestSupport.h"
#include "lobby/ExitWindow.h"
#include "net/PacketTransport.h"
#include "platform/WindowOps.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "table/WebView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

void MoveMouseOver(QWidget* w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void Click(QWidget* w)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void PressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST(ButtonRow, HoverShowsTheHoverPictureOnceAndTheTableAreaPutsItBack)
{
    auto f = BuiltTable(1.0);
    MoveMouseOver(f->AnNiu(7));
    EXPECT_TRUE(f->ButtonRow.ButtonHover[7]);
    EXPECT_TRUE(Shows(f->AnNiu(7), 167));
    MoveMouseOver(f->AnNiu(0));
    EXPECT_TRUE(Shows(f->AnNiu(0), 151));

    // Turn buttons: play and hint light up, pass keeps its look, the small ones turn grey.
    const struct {
        int j, hover, normal;
    } turn[] = {{0, 179, 178}, {1, 182, 181}, {2, 184, 184}, {3, 188, 187}, {5, 192, 191}};
    for (const auto& t : turn) {
        f->Operation(t.j)->setEnabled(true);
        f->Operation(t.j)->show();
        MoveMouseOver(f->Operation(t.j));
        EXPECT_TRUE(f->ButtonRow.PlayButtonHover[std::size_t(t.j)]) << t.j;
        EXPECT_TRUE(Shows(f->Operation(t.j), t.hover)) << t.j;
    }

    MoveMouseOver(f->Pic1);
    for (int k = 0; k < 9; ++k)
        EXPECT_FALSE(f->ButtonRow.ButtonHover[std::size_t(k)]) << k;
    EXPECT_TRUE(Shows(f->AnNiu(7), 166));
    EXPECT_TRUE(Shows(f->AnNiu(0), 150));
    for (const auto& t : turn) {
        EXPECT_FALSE(f->ButtonRow.PlayButtonHover[std::size_t(t.j)]) << t.j;
        EXPECT_TRUE(Shows(f->Operation(t.j), t.normal)) << t.j;
    }

    // The bottom bar restores too; the hover picture comes again on the next entry.
    MoveMouseOver(f->AnNiu(5));
    MoveMouseOver(f->imgDilan);
    EXPECT_TRUE(Shows(f->AnNiu(5), 162));
    MoveMouseOver(f->AnNiu(5));
    EXPECT_TRUE(Shows(f->AnNiu(5), 163));

    // Leaving a button for anything (a side window, another control) puts it back too.
    for (QWidget* button :
         {static_cast<QWidget*>(f->AnNiu(5)), static_cast<QWidget*>(f->Operation(0))}) {
        MoveMouseOver(button);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }
    EXPECT_TRUE(Shows(f->AnNiu(5), 162));
    EXPECT_FALSE(f->ButtonRow.ButtonHover[5]);
    EXPECT_TRUE(Shows(f->Operation(0), 178));
    EXPECT_FALSE(f->ButtonRow.PlayButtonHover[0]);
}

TEST(ButtonRow, LeavingTheAvatarsForTheTableOrTheTopBarHidesThePlayerInformation)
{
    auto f = BuiltTable(1.0);
    f->show();
    for (QWidget* over : {static_cast<QWidget*>(f->Pic1), static_cast<QWidget*>(f->imgDinglan),
                          static_cast<QWidget*>(f->imgDilan)}) {
        f->Information->show();
        MoveMouseOver(over);
        EXPECT_FALSE(f->Information->isVisible()) << over->objectName().toStdString();
    }
}

TEST(ButtonRow, ContinueButtonReadsStartBeforeTheFirstHand)
{
    auto f = BuiltTable(SmallScale);
    MoveMouseOver(f->AnNiu(2));
    EXPECT_TRUE(Shows(f->AnNiu(2), 286)); // 开始, hover (small set)
    MoveMouseOver(f->Pic1);
    EXPECT_TRUE(Shows(f->AnNiu(2), 285));

    auto large = BuiltTable(1.0);
    MoveMouseOver(large->AnNiu(2));
    EXPECT_TRUE(Shows(large->AnNiu(2), 155));
    MoveMouseOver(large->Pic1);
    large->Table.HandsPlayed = 1;
    MoveMouseOver(large->AnNiu(2));
    EXPECT_TRUE(Shows(large->AnNiu(2), 157));
    MoveMouseOver(large->Pic1);
    EXPECT_TRUE(Shows(large->AnNiu(2), 156));

    // Clicked once (even while locked), it reads 继续 for good.
    auto clicked = BuiltTable(1.0);
    clicked->Table.ButtonLocked[2] = true;
    Click(clicked->AnNiu(2));
    EXPECT_FALSE(clicked->ButtonRow.StartLook);
    MoveMouseOver(clicked->AnNiu(2));
    EXPECT_TRUE(Shows(clicked->AnNiu(2), 157));
}

TEST(ButtonRow, ContinueClickedTwiceQueuesOneReadyMessage)
{
    auto f = BuiltTable(1.0);
    f->Table.Seats[0].SeatFlag = 4;
    f->Table.TableCleared = true;
    f->Pump.ContinueCountdown.Arm();
    f->Time_Img->show();
    f->Number->show();

    Click(f->AnNiu(2));
    Click(f->AnNiu(2));

    EXPECT_EQ(f->Transport.QueuedBytes(), wire::PacketSize);
    wire::Packet sent;
    ASSERT_TRUE(f->Transport.TakeQueued(sent));
    wire::Packet expected;
    expected.SetCommandCode(16);
    expected.SetU8(6, 4);
    expected.SetU8(15, 1);
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(f->Pump.SendPending.Flag);
    EXPECT_TRUE(f->Table.ButtonLocked[2]);
    EXPECT_FALSE(f->Pump.ContinueCountdown.Flag);
    EXPECT_FALSE(f->Time_Img->isVisibleTo(f.get()));
    EXPECT_FALSE(f->Number->isVisibleTo(f.get()));
    EXPECT_TRUE(Shows(f->AnNiu(2), 156));

    // While a hand is played the click locks the button but sends nothing.
    auto playing = BuiltTable(1.0);
    playing->Table.InGame = true;
    playing->Table.TableCleared = true;
    Click(playing->AnNiu(2));
    EXPECT_EQ(playing->Transport.QueuedBytes(), 0u);
    EXPECT_TRUE(playing->Table.ButtonLocked[2]);
}

TEST(ButtonRow, PhraseLabelsSwapOnHoverAndTheLocationFramePutsThemBack)
{
    auto f = BuiltTable(1.0);
    MoveMouseOver(f->imgword1);
    MoveMouseOver(f->imgword2);
    EXPECT_TRUE(f->ButtonRow.PhraseHover1);
    EXPECT_TRUE(Shows(f->imgword1, 518));
    EXPECT_TRUE(Shows(f->imgword2, 519));
    MoveMouseOver(f->imgLocation);
    EXPECT_FALSE(f->ButtonRow.PhraseHover1);
    EXPECT_FALSE(f->ButtonRow.PhraseHover2);
    EXPECT_TRUE(Shows(f->imgword1, 516));
    EXPECT_TRUE(Shows(f->imgword2, 517));
}

TEST(ButtonRow, ExitButtonAndEscapeToggleTheConfirmationCentred)
{
    auto f = BuiltTable(1.0);
    f->move(40, 30);
    f->show();
    f->Table.InGame = true;
    Click(f->AnNiu(8));
    EXPECT_TRUE(f->frmExit->isVisible());
    EXPECT_TRUE(f->frmExit->Label2->isVisibleTo(f->frmExit));
    Click(f->AnNiu(8));
    EXPECT_FALSE(f->frmExit->isVisible());

    // Escape is the same toggle: centred over the table, the warning during a game.
    f->frmExit->move(0, 0);
    PressKey(f.get(), Qt::Key_Escape);
    ASSERT_TRUE(f->frmExit->isVisible());
    EXPECT_TRUE(f->frmExit->Label2->isVisibleTo(f->frmExit));
    const QPoint offCentre = f->frmExit->frameGeometry().center() - f->frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
    PressKey(f.get(), Qt::Key_Escape);
    EXPECT_FALSE(f->frmExit->isVisible());

    f->Table.InGame = false;
    Click(f->AnNiu(8));
    EXPECT_FALSE(f->frmExit->Label2->isVisibleTo(f->frmExit));
    f->frmExit->hide();
}

TEST(ButtonRow, HideButtonMinimisesTheTableAndItsSideWindows)
{
    auto f = BuiltTable(1.0);
    f->show();
    f->Hero->show();
    Click(f->AnNiu(4));
    EXPECT_EQ(platform::GetWindowState(f.get()), platform::WindowState::Minimized);
    EXPECT_FALSE(f->Hero->isVisible());
}

TEST(ButtonRow, RulesPageOpensOnlyAWebAddressOfTheSite)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    auto f = BuiltTable(1.0);

    const struct {
        const char* site;
        const char* opened; // nullptr: nothing opens
    } cases[] = {
        {nullptr, "https://www.vexo.example/gameinfo/tolva/index.php"},
        {"http://games.example.org/", "http://games.example.org/gameinfo/tolva/index.php"},
        {"file:///etc", nullptr},
        {"javascript:alert(1)", nullptr},
        {"https://", nullptr},
    };
    for (const auto& c : cases) {
        if (c.site != nullptr)
            qputenv("TOLVANE_SITE", c.site);
        else
            qunsetenv("TOLVANE_SITE");
        catcher.opened.clear();
        Click(f->AnNiu(7));
        if (c.opened != nullptr) {
            ASSERT_EQ(catcher.opened.size(), 1) << c.opened;
            EXPECT_EQ(catcher.opened[0], QUrl(QString::fromUtf8(c.opened)));
        } else {
            EXPECT_TRUE(catcher.opened.isEmpty()) << c.site;
        }
    }
    qunsetenv("TOLVANE_SITE");
    for (const char* scheme : {"https", "http", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

TEST(WebView, ShowsOverTheFrameOnceLoadedAndNeverAfterAFailure)
{
    auto f = BuiltTable(1.0);
    // Stands in for the browser: the view's own loading needs a network.
    f->WebBrowser1 = new QWidget(f->Pic1);
    f->WebBrowser1->hide();
    OnWebViewLoaded(*f, true);
    EXPECT_TRUE(f->WebBrowser1->isVisibleTo(f.get()));
    EXPECT_EQ(f->WebBrowser1->geometry(), QRect(938, 682, 82, 80));

    OnWebViewLoaded(*f, false);
    EXPECT_FALSE(f->WebBrowser1->isVisibleTo(f.get()));
    OnWebViewLoaded(*f, true);
    EXPECT_FALSE(f->WebBrowser1->isVisibleTo(f.get()));
}

TEST(WebView, OnlyWebAddressesAreLoaded)
{
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "", "http://"}) {
        auto f = BuiltTable(1.0);
        NavigateWebView(*f, QString::fromUtf8(address));
        EXPECT_TRUE(f->ButtonRow.WebViewFailed) << address;
        EXPECT_EQ(f->WebBrowser1, nullptr) << address;
    }
}

#include "ButtonRowTest.moc"
