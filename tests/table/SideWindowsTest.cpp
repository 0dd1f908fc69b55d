// The side windows (chat, phrases, settings, history, the record board) opened over a table with a
// full hand and the turn buttons up: each stands on the table and leaves the hand, every button and
// the phrase frame free, at both layout scales.
#include "TableTestSupport.h"
#include "audio/SettingsWindow.h"
#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "results/HeroWindow.h"
#include "results/ScoreWindow.h"

#include <QTest>

using namespace tolvane::app;

namespace
{

// Where w stands in the table area's coordinates.
QRect OnTable(const TableForm& f, const QWidget* w)
{
    if (w->isWindow())
        return QRect(f.Pic1->mapFromGlobal(w->pos()), w->size());
    return QRect(w->mapTo(f.Pic1, QPoint()), w->size());
}

TEST(SideWindows, LeaveTheHandAndTheButtonsFree)
{
    for (double scale : {1.0, SmallScale}) {
        SCOPED_TRACE(scale);
        auto client = BuiltClient(scale);
        TableForm& f = client->Window;
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

        // A dealt hand of 27 cards, any of them raised, and the turn buttons up.
        constexpr int dealt = 27;
        for (int i = 0; i < dealt; ++i)
            f.Table.Seats[0].HandPicture[std::size_t(i)] = std::int16_t(i);
        PlaceOwnHand(f, dealt, true);
        QRect hand;
        for (int i = 0; i < dealt; ++i) {
            const QRect card = OnTable(f, f.cardImage0(i));
            hand |= card.adjusted(0, -card.height() / 5, 0, 0);
        }
        PlaceTurnButtons(f, true);
        std::vector<std::pair<QString, QRect>> keepFree = {{"hand", hand}};
        for (int j = 0; j <= 5; ++j)
            keepFree.emplace_back(QStringLiteral("turn button %1").arg(j),
                                  OnTable(f, f.Operation(j)));
        for (int k = 0; k <= 8; ++k)
            keepFree.emplace_back(QStringLiteral("button row %1").arg(k), OnTable(f, f.AnNiu(k)));
        keepFree.emplace_back(QStringLiteral("phrase frame"), OnTable(f, f.imgLocation));

        const struct {
            const char* name;
            QWidget* opener;
            QWidget* window;
        } windows[] = {
            {"chat", f.AnNiu(1), client->Chat.Talk},
            {"phrases", f.imgword1, client->Chat.huifu},
            {"settings", f.AnNiu(3), client->Audio.VosSet},
            {"history", f.AnNiu(6), client->Results.Hero},
            {"record board", f.AnNiu(5), client->Results.Score},
        };
        for (const auto& w : windows) {
            SCOPED_TRACE(w.name);
            QTest::mouseClick(w.opener, Qt::LeftButton, {}, QPoint(2, 2));
            ASSERT_TRUE(w.window->isVisible());
            const QRect place = OnTable(f, w.window);
            EXPECT_TRUE(f.Pic1->rect().contains(place)) << "off the table";
            for (const auto& [what, rect] : keepFree)
                EXPECT_FALSE(place.intersects(rect)) << "covers the " << what.toStdString();
            // A title in the table's colours names the window.
            const auto* title = w.window->findChild<QLabel*>(QStringLiteral("Title"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), w.window->windowTitle());
            EXPECT_FALSE(title->text().isEmpty());
        }

        // Reopened, the record board is at its place again, wherever a drag left it.
        ScoreWindow* board = client->Results.Score;
        const QPoint home = board->pos();
        board->move(home + QPoint(500, 400));
        QTest::mouseClick(f.AnNiu(5), Qt::LeftButton, {}, QPoint(2, 2));
        ASSERT_FALSE(board->isVisible());
        QTest::mouseClick(f.AnNiu(5), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(board->pos(), home);

        // The history's totals, 回放所选一局 and 关闭 stand apart.
        HeroWindow* hero = client->Results.Hero;
        std::vector<QWidget*> bottom = {hero->TotalCaption, hero->Replay, hero->Image1(1)};
        for (int p = 0; p < 4; ++p)
            bottom.push_back(hero->sunScore(p));
        for (std::size_t i = 0; i < bottom.size(); ++i)
            for (std::size_t j = i + 1; j < bottom.size(); ++j)
                EXPECT_FALSE(bottom[i]->geometry().intersects(bottom[j]->geometry()))
                    << bottom[i]->objectName().toStdString() << " and "
                    << bottom[j]->objectName().toStdString();
    }
}

} // namespace
