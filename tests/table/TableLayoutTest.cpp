/*
 * Tests the table window's layout. Fixed controls must sit at their design places at scale 1.0 and
 * at SmallScale, and the button rows must show their picture sets. The tests also cover hand
 * geometry set at construction and the placement functions for the own hand, played cards, fans,
 * the countdown clock and the window frame. Each case builds a fresh table with BuiltTable and
 * compares positions, sizes, visibility or shown picture ids. Small-scale expectations are the
 * design values times 0.78125, rounded, as the inline figures trace.
 */
#include "TableTestSupport.h"
#include "platform/ListBoxControl.h"
#include "table/PictureDisplay.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tolvane::app;

namespace
{

QRect Geometry(const QWidget* w)
{
    // A missing control yields an empty rectangle, so the comparison fails instead of
    // dereferencing null.
    return w != nullptr ? w->geometry() : QRect();
}

} // namespace

TEST(TableLayout, ControlsStandAtTheirDesignPlacesAtBothScales)
{
    const struct {
        double scale;
        QRect play, hint, pass, sendButton, exitButton, ownAvatar, topAvatar, bird, sort;
        QPoint leftFan, rightFan, topBubble, clock;
    } cases[] = {
        {1.0, QRect(556, 470, 60, 40), QRect(478, 470, 60, 40), QRect(400, 470, 60, 40),
         QRect(573, 730, 50, 30), QRect(858, 731, 60, 30), QRect(10, 668, 85, 90),
         QRect(350, 15, 70, 62), QRect(936, 680, 82, 80), QRect(952, 629, 62, 25), QPoint(0, 240),
         QPoint(800, 240), QPoint(406, 65), QPoint(920, 778)},
        // 400 x 0.78125 = 312.5; 312.5 + 1.3 x 46.875 = 373.44; + 60.94 = 434.38.
        {SmallScale, QRect(434, 367, 47, 31), QRect(373, 367, 47, 31), QRect(313, 367, 47, 31),
         QRect(448, 570, 39, 23), QRect(670, 571, 47, 23), QRect(8, 522, 66, 70),
         QRect(273, 12, 55, 48), QRect(731, 531, 64, 63), QRect(742, 491, 48, 20), QPoint(0, 188),
         QPoint(594, 188), QPoint(317, 50), QPoint(719, 608)},
    };
    for (const auto& c : cases) {
        auto f = BuiltTable(c.scale);
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(Geometry(f->Operation(0)), c.play);
        EXPECT_EQ(Geometry(f->Operation(1)), c.hint);
        EXPECT_EQ(Geometry(f->Operation(2)), c.pass);
        EXPECT_EQ(Geometry(f->AnNiu(0)), c.sendButton);
        EXPECT_EQ(Geometry(f->AnNiu(8)), c.exitButton);
        EXPECT_EQ(Geometry(f->Tou(0)), c.ownAvatar);
        EXPECT_EQ(Geometry(f->Tou(2)), c.topAvatar);
        EXPECT_EQ(Geometry(f->Bird), c.bird);
        EXPECT_EQ(Geometry(f->Operation(3)), c.sort);
        // The sort, previous-trick and restore buttons stack upward at the right edge.
        EXPECT_EQ(f->Operation(4)->y(), f->Operation(3)->y() - f->Operation(3)->height());
        // The restore button stands in the same column as the sort button.
        EXPECT_EQ(f->Operation(5)->x(), f->Operation(3)->x());
        EXPECT_EQ(f->shanImage(0)->pos(), c.leftFan);
        EXPECT_EQ(f->shanImage(2)->pos(), c.rightFan);
        EXPECT_EQ(f->Speak(2)->pos(), c.topBubble);
        EXPECT_EQ(f->Time_Img->pos(), c.clock);
        // All six turn buttons start disabled and hidden, while the nine buttons of the row start
        // shown.
        for (int j = 0; j < 6; ++j) {
            EXPECT_FALSE(f->Operation(j)->isEnabled()) << j;
            EXPECT_FALSE(f->Operation(j)->isVisibleTo(f.get())) << j;
        }
        EXPECT_EQ(f->Operation(0)->toolTip(), QStringLiteral("可点击右键出牌"));
        for (int k = 0; k < 9; ++k)
            EXPECT_TRUE(f->AnNiu(k)->isVisibleTo(f.get())) << k;
        EXPECT_TRUE(f->Sysmsg(1)->isVisibleTo(f.get()));
        // The second system-message line sits directly under the first, with no gap.
        EXPECT_EQ(f->Sysmsg(1)->y(), f->Sysmsg(0)->y() + f->Sysmsg(0)->height());
    }
}

TEST(TableLayout, ButtonRowAndTurnButtonsShowTheirScaleSet)
{
    const struct {
        double scale;
        int send, chat, start, settings, exit;
    } cases[] = {{1.0, 150, 152, 154, 158, 168}, {SmallScale, 150, 283, 285, 289, 299}};
    for (const auto& c : cases) {
        auto f = BuiltTable(c.scale);
        EXPECT_TRUE(Shows(f->AnNiu(0), c.send)) << c.scale;
        EXPECT_TRUE(Shows(f->AnNiu(1), c.chat)) << c.scale;
        EXPECT_TRUE(Shows(f->AnNiu(2), c.start)) << c.scale;
        EXPECT_TRUE(Shows(f->AnNiu(3), c.settings)) << c.scale;
        EXPECT_TRUE(Shows(f->AnNiu(8), c.exit)) << c.scale;
        // The turn buttons use the same ids at both scales.
        const int turn[] = {178, 181, 184, 187, 189, 191};
        for (int j = 0; j < 6; ++j)
            EXPECT_TRUE(Shows(f->Operation(j), turn[j])) << j;
    }
}

TEST(TableLayout, NewHandGeometryIsSetByConstruction)
{
    auto large = BuiltTable(1.0);
    EXPECT_EQ(large->Table.HandBaseLine, 565);
    EXPECT_EQ(large->Table.Seats[0].PlayAnchorX, 500);
    EXPECT_EQ(large->Table.Seats[3].PlayAnchorY, 300);
    // The own hand uses 90 x 120 cards, while the other seats' card arrays are 80 x 108.
    EXPECT_EQ(large->cardImage0(32)->size(), QSize(90, 120));
    EXPECT_EQ(large->cardImage2(32)->size(), QSize(80, 108));

    auto small = BuiltTable(SmallScale);
    // Values are rounded rather than truncated: 500 x 0.78125 = 390.625 becomes 391.
    EXPECT_EQ(small->Table.HandBaseLine, 441);              // 441.41
    EXPECT_EQ(small->Table.Seats[2].PlayAnchorY, 152);      // 152.34
    EXPECT_EQ(small->Table.Seats[0].PlayAnchorX, 391);      // 390.63
    EXPECT_EQ(small->cardImage0(0)->size(), QSize(70, 94)); // 70.31 x 93.75
    EXPECT_EQ(small->cardImage1(0)->size(), QSize(63, 84)); // 62.5 x 84.38
}

TEST(TableLayout, OwnHandSpacingByMomentAndScale)
{
    const struct {
        double scale;
        int n;
        bool afterDeal;
        double base; // design pixels, scaled
        // The step is 17.1 only for the full-hand cases at SmallScale; every other case steps 19.8
        // even at SmallScale.
        double step; // unscaled pixels per card
    } cases[] = {
        {1.0, 14, true, 300, 19.8},  {SmallScale, 14, true, 300, 17.1},
        {1.0, 12, false, 300, 19.8}, {SmallScale, 11, false, 300, 17.1},
        {1.0, 10, false, 340, 19.8}, {SmallScale, 8, false, 340, 19.8},
        {1.0, 7, false, 380, 19.8},  {SmallScale, 5, false, 380, 19.8},
        {1.0, 4, false, 420, 19.8},  {1.0, 3, false, 420, 19.8},
        {1.0, 2, false, 440, 19.8},  {SmallScale, 2, false, 420, 19.8},
        {1.0, 1, false, 440, 19.8},  {SmallScale, 1, false, 440, 19.8},
    };
    for (const auto& c : cases) {
        auto f = BuiltTable(c.scale);
        // Slots show their cards through any element: here in reverse order.
        for (int i = 0; i < c.n; ++i)
            f->Table.Seats[0].HandPicture[std::size_t(i)] = std::int16_t(20 - i);
        PlaceOwnHand(*f, c.n, c.afterDeal);
        for (int i = 0; i < c.n; ++i) {
            const QWidget* card = f->cardImage0(20 - i);
            // For example, SmallScale with 14 cards at slot 1 gives 300 x 0.78125 + 17.1 =
            // 251.475, which becomes 251.
            const int left = int(std::lround(c.base * c.scale + c.step * i));
            EXPECT_EQ(card->pos(), QPoint(left, f->Table.HandBaseLine))
                << "scale " << c.scale << " n " << c.n << " slot " << i;
            EXPECT_TRUE(card->isVisibleTo(f.get()));
        }
        // The element just past the last slot's element stays hidden, so only the dealt slots are
        // shown.
        EXPECT_FALSE(f->cardImage0(20 - c.n)->isVisibleTo(f.get()));
    }
    // The Part's figure: two cards left at the small scale start at 420 x 0.78125 = 328.125.
    auto f = BuiltTable(SmallScale);
    f->Table.Seats[0].HandPicture[0] = 0;
    f->Table.Seats[0].HandPicture[1] = -1; // a slot without a picture is passed over
    PlaceOwnHand(*f, 2, false);
    EXPECT_EQ(f->cardImage0(0)->x(), 328);
    PlaceOwnHand(*f, 40, true); // more slots than exist: only the 33 are read
}

TEST(TableLayout, OwnPlayedCardsCentreOnTheOwnAnchor)
{
    auto f = BuiltTable(1.0);
    const int single[] = {7};
    // The played card moves off the hand row to y 430 and shrinks to the played size of 80 x 108.
    PlaceOwnPlayedCards(*f, single, 1);
    EXPECT_EQ(f->cardImage0(7)->geometry(), QRect(455, 430, 80, 108)); // 500 - 45
    // The raised cards of a play need not be neighbours in the hand.
    const int three[] = {10, 4, 12};
    PlaceOwnPlayedCards(*f, three, 3); // 500 - 64.8 = 435.2
    EXPECT_EQ(f->cardImage0(10)->pos(), QPoint(435, 430));
    // 435.2 + 17.6 = 452.8 gives 453, and a further 17.6 gives 470.4, which becomes 470.
    EXPECT_EQ(f->cardImage0(4)->x(), 453); // + 17.6
    EXPECT_EQ(f->cardImage0(12)->x(), 470);
    EXPECT_TRUE(f->cardImage0(12)->isVisibleTo(f.get()));
    const int offTheArray[] = {31, 32, 33, -1, 40};
    PlaceOwnPlayedCards(*f, offTheArray, 5); // elements that do not exist are skipped

    auto small = BuiltTable(SmallScale);
    const int first[] = {0};
    PlaceOwnPlayedCards(*small, first, 1); // 391 - 35.16 = 355.84
    // The top is 430 x 0.78125 = 335.94, which becomes 336, and the size is the small played card
    // of 63 x 84.
    EXPECT_EQ(small->cardImage0(0)->geometry(), QRect(356, 336, 63, 84));
    // A pair steps 0.22 x 80 x 0.78125 = 13.75 (348.11, 361.86): 0.22 of the card's shown
    // width (10.8) would cut a 10's corner index off.
    const int pair[] = {0, 1};
    PlaceOwnPlayedCards(*small, pair, 2);
    EXPECT_EQ(small->cardImage0(0)->x(), 348);
    EXPECT_EQ(small->cardImage0(1)->x(), 362);
}

// The anchor moves with the number of cards played, and the first card sits at the anchor plus an
// offset, stepping 17.6 at scale 1.0. Side seats use y 300 and the top seat uses y 195. At
// SmallScale those become 234.375 and 152.34 + 20 = 172.34.
TEST(TableLayout, PlayedCardsOfTheOtherPositionsByCountBand)
{
    const struct {
        double scale;
        int position, n;
        int anchor;
        QPoint firstCard;
        int secondLeft;
    } cases[] = {
        // 100 + 90 x 1.49 = 234.1; then + 17.6.
        {1.0, 1, 10, 100, QPoint(234, 300), 252},
        {1.0, 1, 5, 165, QPoint(250, 300), 267},  // 165 + 84.6
        {1.0, 1, 6, 155, QPoint(250, 300), 267},  // 155 + 94.5
        {1.0, 2, 9, 320, QPoint(444, 195), 462},  // 320 + 124.2
        {1.0, 2, 12, 275, QPoint(429, 195), 447}, // 275 + 153.9
        {1.0, 3, 3, 625, QPoint(690, 300), 707},  // 625 + 64.8
        {1.0, 3, 13, 325, QPoint(489, 300), 506}, // 325 + 163.8
        // Small: anchors 78, 250; top seat 20 lower; step 13.75.
        {SmallScale, 1, 10, 78, QPoint(183, 234), 197}, // 78 + 104.77
        {SmallScale, 2, 3, 297, QPoint(348, 172), 361}, // 296.88 -> 297; + 50.63
        {SmallScale, 3, 7, 410, QPoint(492, 234), 505}, // 410.16 -> 410; + 81.56
    };
    for (const auto& c : cases) {
        auto f = BuiltTable(c.scale);
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.scale << " position " << c.position << " n " << c.n);
        PlacePlayedCards(*f, c.position, 4, c.n);
        EXPECT_EQ(f->Table.Seats[std::size_t(c.position)].PlayAnchorX, c.anchor);
        TableForm::ImageArray& cards = *f->cardImage(c.position);
        // Cards start at element 4 in every case.
        EXPECT_EQ(cards(4)->pos(), c.firstCard);
        EXPECT_EQ(cards(5)->x(), c.secondLeft);
        EXPECT_TRUE(cards(4 + c.n - 1)->isVisibleTo(f.get()));
        EXPECT_FALSE(cards(4 + c.n)->isVisibleTo(f.get()));
        // Only elements start through start + n - 1 are shown; the neighbours on both sides stay
        // hidden.
        EXPECT_FALSE(cards(3)->isVisibleTo(f.get()));
    }
    auto f = BuiltTable(1.0);
    // Six cards from element 30 run past the array, so only 30, 31 and 32 are placed and shown.
    PlacePlayedCards(*f, 2, 30, 6); // only elements 30..32 exist
    EXPECT_TRUE(f->cardImage2(32)->isVisibleTo(f.get()));
    for (int bad : {0, 4, -1})
        PlacePlayedCards(*f, bad, 0, 3);
    EXPECT_EQ(f->Table.Seats[0].PlayAnchorX, 500);
}

TEST(TableLayout, FansPictureAndPlaceByCount)
{
    const struct {
        double scale;
        int position, count;
        int id;
        int left;
    } cases[] = {
        {1.0, 2, 7, 266, 425},        {SmallScale, 2, 7, 136, 332}, // top fan never moves
        {1.0, 1, 14, 273, 0},         {1.0, 1, 6, 265, 0},          {1.0, 1, 5, 264, 30},
        {1.0, 1, 4, 263, 30},         {1.0, 1, 3, 262, 60},         {SmallScale, 1, 5, 134, 23},
        {1.0, 3, 6, 265, 800},        {SmallScale, 3, 6, 135, 594}, {1.0, 3, 5, 264, 830},
        {SmallScale, 3, 1, 130, 672}, {1.0, 3, 25, 279, 800}, // beyond the pictures: the largest
                                                              // fan
    };
    for (const auto& c : cases) {
        auto f = BuiltTable(c.scale);
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.scale << " position " << c.position << " count " << c.count);
        // Fan controls are indexed from 0, so position p uses shanImage(p - 1).
        platform::ImageControl* fan = f->shanImage(c.position - 1);
        const int top = fan->y();
        PlaceFan(*f, c.position, c.count);
        EXPECT_TRUE(Shows(fan, c.id));
        EXPECT_EQ(fan->pos(), QPoint(c.left, top));
        // The fan takes the size of the chosen picture, so the larger fans grow wider.
        EXPECT_EQ(fan->size(), LoadResourcePicture(c.id).size());
        EXPECT_TRUE(fan->isVisibleTo(f.get()));
        // A count of 0 hides the fan.
        PlaceFan(*f, c.position, 0);
        EXPECT_FALSE(fan->isVisibleTo(f.get()));
    }
}

TEST(TableLayout, CountdownClockBesideThePositionToAct)
{
    const struct {
        double scale;
        int position;
        QPoint clock;
        QPoint number;
    } cases[] = {
        {1.0, 0, QPoint(875, 550), QPoint(923, 555)},
        {1.0, 1, QPoint(16, 210), QPoint(64, 215)}, // 0.2 x 81
        {1.0, 2, QPoint(600, 100), QPoint(648, 105)},
        {1.0, 3, QPoint(927, 210), QPoint(975, 215)}, // 1024 - 97.2
        {SmallScale, 0, QPoint(684, 430), QPoint(722, 434)},
        {SmallScale, 1, QPoint(13, 164), QPoint(51, 168)},
        {SmallScale, 2, QPoint(450, 75), QPoint(488, 79)},   // unscaled
        {SmallScale, 3, QPoint(724, 164), QPoint(762, 168)}, // 800 - 1.2 x 63
    };
    for (const auto& c : cases) {
        auto f = BuiltTable(c.scale);
        PlaceCountdownClock(*f, c.position);
        EXPECT_EQ(f->Time_Img->pos(), c.clock) << c.scale << " " << c.position;
        EXPECT_EQ(f->Number->pos(), c.number) << c.scale << " " << c.position;
        EXPECT_FALSE(f->Time_Img->isVisibleTo(f.get())); // shown by the turn handling
    }
    auto f = BuiltTable(1.0);
    const QPoint before = f->Time_Img->pos();
    // Position 4 is outside the four seats, so the clock keeps its place.
    PlaceCountdownClock(*f, 4);
    EXPECT_EQ(f->Time_Img->pos(), before);
}

TEST(TableLayout, WindowFrameAroundALargerWindow)
{
    auto f = BuiltTable(1.0);
    f->resize(1040, 796);
    f->Pic1->move(8, 20);
    // The frame image is composed from the 46 x 220 skin stretched to the 1040 x 796 window.
    PaintWindowFrame(*f);

    const QImage skin = f->Skin->Picture().toImage();
    const QImage frame = f->FrameImage().toImage();
    ASSERT_EQ(skin.size(), QSize(46, 220));
    ASSERT_EQ(frame.size(), QSize(1040, 796));
    // Corners are copied, not stretched.
    EXPECT_EQ(frame.pixel(2, 2), skin.pixel(2, 2));
    // The skin's right corner lands 1040 - 46 = 994 pixels to the right, so frame x 1037 matches
    // skin x 43. Likewise 796 - 220 = 576 maps frame y 793 to skin y 217.
    EXPECT_EQ(frame.pixel(1037, 3), skin.pixel(43, 3));
    EXPECT_EQ(frame.pixel(1, 793), skin.pixel(1, 217));
    EXPECT_EQ(frame.pixel(1039, 795), skin.pixel(45, 219));
    // Edges fill the whole way.
    EXPECT_NE(qAlpha(frame.pixel(520, 10)), 0);
    EXPECT_NE(qAlpha(frame.pixel(3, 400)), 0);
    EXPECT_NE(qAlpha(frame.pixel(1036, 400)), 0);
    EXPECT_NE(qAlpha(frame.pixel(520, 792)), 0);

    // Title-bar buttons: (15600 - 390 - 70) / 15 and (15140 - 390 - 30) / 15.
    EXPECT_EQ(f->ImgClose(0)->geometry(), QRect(1009, 1, 26, 16));
    EXPECT_EQ(f->ImgMin(0)->geometry(), QRect(981, 1, 26, 16));
    // Both close controls share one pixmap, as the equal cache keys show.
    EXPECT_EQ(f->ImgClose(0)->Picture().cacheKey(), f->ImgClose(1)->Picture().cacheKey());
    EXPECT_TRUE(f->ImgClose(0)->isVisibleTo(f.get()));
    // The drag strip runs from x 19 up to the minimise button at 981, so 19 + 962 = 981, and it is
    // 19 pixels tall.
    EXPECT_EQ(f->LbMove->geometry(), QRect(19, 0, 962, 19));
    EXPECT_EQ(f->lcaption->pos(), QPoint(20, 1));
    EXPECT_TRUE(f->lcaption->isVisibleTo(f.get()));
}

TEST(TableLayout, NoTitleBarWithoutAFrame)
{
    // A SmallScale table is built without a frame, so the title-bar controls stay hidden and no
    // frame image is made.
    auto f = BuiltTable(SmallScale);
    EXPECT_FALSE(f->ImgClose(0)->isVisibleTo(f.get()));
    EXPECT_FALSE(f->lcaption->isVisibleTo(f.get()));
    EXPECT_TRUE(f->FrameImage().isNull());
    // The design pictures came with the window.
    EXPECT_FALSE(f->Pic1->Picture().isNull());
    EXPECT_TRUE(Shows(f->imgword1, 516));
    EXPECT_TRUE(Shows(f->imgword2, 517));
}
