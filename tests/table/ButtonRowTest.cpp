#include "table/ButtonRow.h"

#include "TableTestSupport.h"
#include "lobby/ExitWindow.h"
#include "net/PacketTransport.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/WindowOps.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/ScoreWindow.h"
#include "table/WebView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tolvane::app;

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
    auto f = BuiltClient(1.0);
    MoveMouseOver(f->Window.AnNiu(7));
    EXPECT_TRUE(f->Window.ButtonRow.ButtonHover[7]);
    EXPECT_TRUE(Shows(f->Window.AnNiu(7), 167));
    MoveMouseOver(f->Window.AnNiu(0));
    EXPECT_TRUE(Shows(f->Window.AnNiu(0), 151));

    // Turn buttons: play and hint light up, pass keeps its look, the small ones turn grey.
    const struct {
        int j, hover, normal;
    } turn[] = {{0, 179, 178}, {1, 182, 181}, {2, 184, 184}, {3, 188, 187}, {5, 192, 191}};
    for (const auto& t : turn) {
        f->Window.Operation(t.j)->setEnabled(true);
        f->Window.Operation(t.j)->show();
        MoveMouseOver(f->Window.Operation(t.j));
        EXPECT_TRUE(f->Window.ButtonRow.PlayButtonHover[std::size_t(t.j)]) << t.j;
        EXPECT_TRUE(Shows(f->Window.Operation(t.j), t.hover)) << t.j;
    }

    MoveMouseOver(f->Window.Pic1);
    for (int k = 0; k < 9; ++k)
        EXPECT_FALSE(f->Window.ButtonRow.ButtonHover[std::size_t(k)]) << k;
    EXPECT_TRUE(Shows(f->Window.AnNiu(7), 166));
    EXPECT_TRUE(Shows(f->Window.AnNiu(0), 150));
    for (const auto& t : turn) {
        EXPECT_FALSE(f->Window.ButtonRow.PlayButtonHover[std::size_t(t.j)]) << t.j;
        EXPECT_TRUE(Shows(f->Window.Operation(t.j), t.normal)) << t.j;
    }

    // The bottom bar restores too; the hover picture comes again on the next entry.
    MoveMouseOver(f->Window.AnNiu(5));
    MoveMouseOver(f->Window.imgDilan);
    EXPECT_TRUE(Shows(f->Window.AnNiu(5), 162));
    MoveMouseOver(f->Window.AnNiu(5));
    EXPECT_TRUE(Shows(f->Window.AnNiu(5), 163));

    // Leaving a button for anything (a side window, another control) puts it back too.
    for (QWidget* button : {static_cast<QWidget*>(f->Window.AnNiu(5)),
                            static_cast<QWidget*>(f->Window.Operation(0))}) {
        MoveMouseOver(button);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }
    EXPECT_TRUE(Shows(f->Window.AnNiu(5), 162));
    EXPECT_FALSE(f->Window.ButtonRow.ButtonHover[5]);
    EXPECT_TRUE(Shows(f->Window.Operation(0), 178));
    EXPECT_FALSE(f->Window.ButtonRow.PlayButtonHover[0]);
}

TEST(ButtonRow, LeavingTheAvatarsForTheTableOrTheTopBarHidesThePlayerInformation)
{
    auto f = BuiltClient(1.0);
    f->Window.show();
    for (QWidget* over :
         {static_cast<QWidget*>(f->Window.Pic1), static_cast<QWidget*>(f->Window.imgDinglan),
          static_cast<QWidget*>(f->Window.imgDilan)}) {
        f->Results.Information->show();
        MoveMouseOver(over);
        EXPECT_FALSE(f->Results.Information->isVisible()) << over->objectName().toStdString();
    }
}

TEST(ButtonRow, ContinueButtonReadsStartBeforeTheFirstHand)
{
    auto f = BuiltClient(SmallScale);
    MoveMouseOver(f->Window.AnNiu(2));
    EXPECT_TRUE(Shows(f->Window.AnNiu(2), 286)); // 开始, hover (small set)
    MoveMouseOver(f->Window.Pic1);
    EXPECT_TRUE(Shows(f->Window.AnNiu(2), 285));

    auto large = BuiltClient(1.0);
    MoveMouseOver(large->Window.AnNiu(2));
    EXPECT_TRUE(Shows(large->Window.AnNiu(2), 155));
    MoveMouseOver(large->Window.Pic1);
    large->Window.Table.HandsPlayed = 1;
    MoveMouseOver(large->Window.AnNiu(2));
    EXPECT_TRUE(Shows(large->Window.AnNiu(2), 157));
    MoveMouseOver(large->Window.Pic1);
    EXPECT_TRUE(Shows(large->Window.AnNiu(2), 156));

    // Clicked once (even while locked), it reads 继续 for good.
    auto clicked = BuiltClient(1.0);
    clicked->Window.Table.ButtonLocked[2] = true;
    Click(clicked->Window.AnNiu(2));
    EXPECT_FALSE(clicked->Window.ButtonRow.StartLook);
    MoveMouseOver(clicked->Window.AnNiu(2));
    EXPECT_TRUE(Shows(clicked->Window.AnNiu(2), 157));
}

TEST(ButtonRow, ContinueClickedTwiceQueuesOneReadyMessage)
{
    auto f = BuiltClient(1.0);
    f->Window.Table.Seats[0].SeatFlag = 4;
    f->Window.Table.TableCleared = true;
    f->Window.Pump.ContinueCountdown.Arm();
    f->Window.Time_Img->show();
    f->Window.Number->show();
    f->Results.Score->show(); // the last hand's board

    Click(f->Window.AnNiu(2));
    Click(f->Window.AnNiu(2));
    EXPECT_FALSE(f->Results.Score->isVisible()) << "the board would cover the next hand";

    EXPECT_EQ(f->Window.Transport.QueuedBytes(), wire::PacketSize);
    wire::Packet sent;
    ASSERT_TRUE(f->Window.Transport.TakeQueued(sent));
    wire::Packet expected;
    expected.SetCommandCode(16);
    expected.SetU8(6, 4);
    expected.SetU8(15, 1);
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(f->Window.Pump.SendPending.Flag);
    EXPECT_TRUE(f->Window.Table.ButtonLocked[2]);
    EXPECT_FALSE(f->Window.Pump.ContinueCountdown.Flag);
    EXPECT_FALSE(f->Window.Time_Img->isVisibleTo(&f->Window));
    EXPECT_FALSE(f->Window.Number->isVisibleTo(&f->Window));
    EXPECT_TRUE(Shows(f->Window.AnNiu(2), 156));

    // While a hand is played the click locks the button but sends nothing.
    auto playing = BuiltClient(1.0);
    playing->Window.Table.InGame = true;
    playing->Window.Table.TableCleared = true;
    Click(playing->Window.AnNiu(2));
    EXPECT_EQ(playing->Window.Transport.QueuedBytes(), 0u);
    EXPECT_TRUE(playing->Window.Table.ButtonLocked[2]);
}

TEST(ButtonRow, PhraseLabelsSwapOnHoverAndTheLocationFramePutsThemBack)
{
    auto f = BuiltClient(1.0);
    MoveMouseOver(f->Window.imgword1);
    MoveMouseOver(f->Window.imgword2);
    EXPECT_TRUE(f->Window.ButtonRow.PhraseHover1);
    EXPECT_TRUE(Shows(f->Window.imgword1, 518));
    EXPECT_TRUE(Shows(f->Window.imgword2, 519));
    MoveMouseOver(f->Window.imgLocation);
    EXPECT_FALSE(f->Window.ButtonRow.PhraseHover1);
    EXPECT_FALSE(f->Window.ButtonRow.PhraseHover2);
    EXPECT_TRUE(Shows(f->Window.imgword1, 516));
    EXPECT_TRUE(Shows(f->Window.imgword2, 517));
}

TEST(ButtonRow, ExitButtonAndEscapeToggleTheConfirmationCentred)
{
    auto f = BuiltClient(1.0);
    f->Window.move(40, 30);
    f->Window.show();
    f->Window.Table.InGame = true;
    Click(f->Window.AnNiu(8));
    EXPECT_TRUE(f->Lobby.frmExit->isVisible());
    EXPECT_TRUE(f->Lobby.frmExit->Label2->isVisibleTo(f->Lobby.frmExit));
    Click(f->Window.AnNiu(8));
    EXPECT_FALSE(f->Lobby.frmExit->isVisible());

    // Escape is the same toggle: centred over the table, the warning during a game.
    f->Lobby.frmExit->move(0, 0);
    PressKey(&f->Window, Qt::Key_Escape);
    ASSERT_TRUE(f->Lobby.frmExit->isVisible());
    EXPECT_TRUE(f->Lobby.frmExit->Label2->isVisibleTo(f->Lobby.frmExit));
    const QPoint offCentre =
        f->Lobby.frmExit->frameGeometry().center() - f->Window.frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
    PressKey(&f->Window, Qt::Key_Escape);
    EXPECT_FALSE(f->Lobby.frmExit->isVisible());

    f->Window.Table.InGame = false;
    Click(f->Window.AnNiu(8));
    EXPECT_FALSE(f->Lobby.frmExit->Label2->isVisibleTo(f->Lobby.frmExit));
    f->Lobby.frmExit->hide();
}

TEST(ButtonRow, HideButtonMinimisesTheTableAndItsSideWindows)
{
    auto f = BuiltClient(1.0);
    f->Window.show();
    f->Results.Hero->show();
    Click(f->Window.AnNiu(4));
    EXPECT_EQ(platform::GetWindowState(&f->Window), platform::WindowState::Minimized);
    EXPECT_FALSE(f->Results.Hero->isVisible());
}

// The operator's page only when the operator set a site that is a web address; otherwise the
// rules page shipped with the game, and when even that is missing a box says so.
TEST(ButtonRow, RulesPageOpensOnlyAWebAddressOfTheSite)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QFile page(home.filePath(QStringLiteral("rules.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>rules</body></html>");
    page.close();
    qputenv("TOLVANE_HOME", QFile::encodeName(home.path()));
    auto f = BuiltClient(1.0);
    platform::MessageBoxRecorder boxes;
    const auto shipped = [&f] {
        return f->Window.findChild<QWidget*>(QStringLiteral("rulesPage"));
    };

    const struct {
        const char* site;
        const char* opened; // nullptr: the shipped page instead
    } cases[] = {
        {nullptr, nullptr}, // the default site is a placeholder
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
        if (QWidget* w = shipped()) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const int boxesBefore = boxes.Count();
        Click(f->Window.AnNiu(7));
        EXPECT_EQ(boxes.Count(), boxesBefore) << (c.site ? c.site : "unset");
        if (c.opened != nullptr) {
            ASSERT_EQ(catcher.opened.size(), 1) << c.opened;
            EXPECT_EQ(catcher.opened[0], QUrl(QString::fromUtf8(c.opened)));
            EXPECT_EQ(shipped(), nullptr);
        } else {
            EXPECT_TRUE(catcher.opened.isEmpty()) << c.site;
            ASSERT_TRUE(shipped()) << (c.site ? c.site : "unset");
            EXPECT_TRUE(shipped()->isVisible());
        }
    }
    // No page shipped either: a box says so.
    qunsetenv("TOLVANE_SITE");
    shipped()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("TOLVANE_HOME");
    const int boxesBefore = boxes.Count();
    Click(f->Window.AnNiu(7));
    EXPECT_EQ(boxes.Count(), boxesBefore + 1);
    qunsetenv("TOLVANE_SITE");
    for (const char* scheme : {"https", "http", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

TEST(WebView, ShowsOverTheFrameOnceLoadedAndNeverAfterAFailure)
{
    auto f = BuiltClient(1.0);
    // Stands in for the browser: the view's own loading needs a network.
    f->Window.WebBrowser1 = new QWidget(f->Window.Pic1);
    f->Window.WebBrowser1->hide();
    OnWebViewLoaded(f->Window, true);
    EXPECT_TRUE(f->Window.WebBrowser1->isVisibleTo(&f->Window));
    EXPECT_EQ(f->Window.WebBrowser1->geometry(), QRect(938, 682, 82, 80));

    OnWebViewLoaded(f->Window, false);
    EXPECT_FALSE(f->Window.WebBrowser1->isVisibleTo(&f->Window));
    OnWebViewLoaded(f->Window, true);
    EXPECT_FALSE(f->Window.WebBrowser1->isVisibleTo(&f->Window));
}

TEST(WebView, OnlyWebAddressesAreLoaded)
{
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "", "http://"}) {
        auto f = BuiltClient(1.0);
        NavigateWebView(f->Window, QString::fromUtf8(address));
        EXPECT_TRUE(f->Window.ButtonRow.WebViewFailed) << address;
        EXPECT_EQ(f->Window.WebBrowser1, nullptr) << address;
    }
}

#include "ButtonRowTest.moc"
