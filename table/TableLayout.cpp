#include "table/TableLayout.h"

#include "platform/Twips.h"
#include "platform/WindowOps.h"
#include "table/Namespace.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"

#include <algorithm>
#include <cmath>

namespace tolvane::table
{

namespace
{

bool LargeScale(const TableForm& f)
{
    return f.LayoutScaleX == 1.0;
}

// A rectangle of the 1024 x 768 design, scaled and rounded to pixels.
void PlaceDesign(const TableForm& f, QWidget* w, double left, double top, double width,
                 double height)
{
    if (w != nullptr)
        w->setGeometry(RoundedPx(left * f.LayoutScaleX), RoundedPx(top * f.LayoutScaleY),
                       RoundedPx(width * f.LayoutScaleX), RoundedPx(height * f.LayoutScaleY));
}

void MoveDesign(const TableForm& f, QWidget* w, double left, double top)
{
    if (w != nullptr)
        w->move(RoundedPx(left * f.LayoutScaleX), RoundedPx(top * f.LayoutScaleY));
}

using platform::ShowInFront;

int ButtonRowPictureId(const TableForm& f, int index)
{
    return PictureIdOf(f.Pictures.ButtonRowPics[std::size_t(index)]);
}

// Played cards are the table cards: 80 x 108 design pixels, each overlapping the one before
// it but for 0.22 of that width at the current scale. (Scaling the step once more with the
// table, 0.22 x the shown width x the scale, fans a small table's plays so tight that a 10's
// corner index is cut off.)
constexpr double TableCardWidth = 80;
constexpr double TableCardHeight = 108;
constexpr double CardStep = 0.22;

// The first card's offset from the anchor that centres a play of n cards.
double PlayCentring(const TableForm& f, int n)
{
    return 90 * f.LayoutScaleX * (0.11 * n + 0.39);
}

void PlaceTableCard(const TableForm& f, platform::ImageControl* card, double left, double top)
{
    card->setGeometry(RoundedPx(left), RoundedPx(top), RoundedPx(TableCardWidth * f.LayoutScaleX),
                      RoundedPx(TableCardHeight * f.LayoutScaleY));
    card->SetStretch(true);
    ShowInFront(card);
}

} // namespace

void PaintWindowFrame(TableForm& f)
{
    using platform::PixelsToTwips;
    using platform::TwipsToPixels;

    QPixmap skin = f.Skin->Picture();
    if (skin.isNull())
        skin = LoadDesignPicture(QStringLiteral("skin"));
    const int w = PixelsToTwips(f.width());
    const int h = PixelsToTwips(f.height());
    const auto paint = [&](int x, int y, int cx, int cy, int sx, int sy, int scx, int scy) {
        f.PaintPicture(
            skin, QRect(TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(cx), TwipsToPixels(cy)),
            QRect(TwipsToPixels(sx), TwipsToPixels(sy), TwipsToPixels(scx), TwipsToPixels(scy)));
    };
    paint(0, 0, 120, 300, 0, 0, 120, 300);
    paint(120, 0, w - 240, 300, 120, 0, 120, 300);
    paint(w - 120, 0, 120, 300, 570, 0, 120, 300);
    paint(0, 300, 120, h - 420, 0, 300, 120, 2880);
    paint(w - 120, 300, 120, h - 420, 570, 300, 120, 2880);
    paint(0, h - 120, 120, 120, 0, 3180, 120, 120);
    paint(120, h - 120, w - 240, 120, 120, 3180, 120, 120);
    paint(w - 120, h - 120, 120, 120, 570, 3180, 120, 120);

    const QIcon icon = f.windowIcon();
    if (!icon.isNull()) {
        f.ImgIcon->SetPicture(icon.pixmap(TwipsToPixels(240)));
        f.ImgIcon->setGeometry(TwipsToPixels(50), TwipsToPixels(50), TwipsToPixels(240),
                               TwipsToPixels(240));
        ShowInFront(f.ImgIcon);
    }

    platform::ImageControl* close = f.ImgClose(0);
    close->SetPicture(f.ImgClose(1)->Picture());
    const int closeLeft = w - PixelsToTwips(close->width()) - 70;
    close->move(TwipsToPixels(closeLeft), TwipsToPixels(25));
    ShowInFront(close);

    platform::ImageControl* minimise = f.ImgMin(0);
    minimise->SetPicture(f.ImgMin(1)->Picture());
    const int minLeft = closeLeft - PixelsToTwips(minimise->width()) - 30;
    minimise->move(TwipsToPixels(minLeft), TwipsToPixels(25));
    ShowInFront(minimise);

    f.LbMove->setGeometry(TwipsToPixels(290), 0,
                          std::max(0, TwipsToPixels(minLeft) - TwipsToPixels(290)),
                          TwipsToPixels(PixelsToTwips(close->height()) + 50));
    f.LbMove->show();
    f.lcaption->SetForeColor(Qt::white);
    f.lcaption->move(TwipsToPixels(300), TwipsToPixels(25));
    f.lcaption->adjustSize();
    ShowInFront(f.lcaption);
}

void BuildPlayerPanels(TableForm& f)
{
    const bool large = LargeScale(f);

    // Avatars: the own one in the bottom bar, the others in the wells of the top bar.
    PlaceDesign(f, f.Tou(0), 10, 668, 85, 90);
    ShowInFront(f.Tou(0));
    const double touLeft[] = {7, 350, 693};
    for (int s = 1; s <= 3; ++s) {
        platform::ImageControl* tou = f.Tou.Load(s);
        tou->SetStretch(true);
        PlaceDesign(f, tou, touLeft[s - 1], 15, 70, 62);
        ShowInFront(tou);
    }

    // The button row: send beside the chat box, then two rows of four.
    f.ButtonRow.ButtonHover.fill(false);
    for (int k = 0; k <= 8; ++k) {
        platform::ImageControl* button = f.AnNiu.Load(k);
        button->SetStretch(true);
        ShowResourcePicture(button, ButtonRowPictureId(f, k <= 2 ? 2 * k : 2 * k + 2));
    }
    PlaceDesign(f, f.AnNiu(0), 573, 730, 50, 30);
    for (int k = 1; k <= 8; ++k) {
        const int column = (k - 1) % 4;
        const int row = (k - 1) / 4;
        PlaceDesign(f, f.AnNiu(k), 648 + 70 * column, 699 + 32 * row, 60, 30);
    }
    for (int k = 0; k <= 8; ++k)
        ShowInFront(f.AnNiu(k));

    // Name, coins and level: beside the own avatar, and right of each avatar of the top bar.
    for (int s = 0; s <= 3; ++s) {
        for (TableForm::LabelArray* a : {&f.Nid, &f.Cash, &f.Level}) {
            platform::LabelControl* label = a->Load(s);
            label->resize(RoundedPx(130 * f.LayoutScaleX), RoundedPx(20 * f.LayoutScaleY));
            label->show();
        }
    }
    if (!large) {
        for (int s = 0; s <= 3; ++s) {
            if (s > 0)
                f.Cash(s)->SetFontSize(8);
            f.Level(s)->SetFontSize(8);
        }
    }
    MoveDesign(f, f.Nid(0), 181, 700);
    MoveDesign(f, f.Cash(0), 181, 724);
    MoveDesign(f, f.Level(0), 181, 744);
    const double nameLeft[] = {165, 509, 852};
    for (int s = 1; s <= 3; ++s) {
        MoveDesign(f, f.Nid(s), nameLeft[s - 1], 15);
        MoveDesign(f, f.Cash(s), nameLeft[s - 1], 40);
        MoveDesign(f, f.Level(s), nameLeft[s - 1], 64);
    }

    // The location frame with the phrase labels at its left and the room name. It starts right
    // of a fourteen-card hand (the last card ends at 647, at 0.78125 at 674), so it never covers
    // a card's corner.
    PlaceDesign(f, f.imgLocation, 684, 654, 336, 39);
    f.imgLocation->show();
    f.imgLocation->raise();
    // The phrase labels keep their picture's size: shrunk, their words could not be read.
    MoveDesign(f, f.imgword1, 692, 659);
    MoveDesign(f, f.imgword2, 692, 675);
    f.imgword1->resize(57, 13);
    f.imgword2->resize(57, 13);
    ShowInFront(f.imgword1);
    ShowInFront(f.imgword2);
    PlaceDesign(f, f.Location, 792, 668, 222, 20);
    ShowInFront(f.Location);

    // Ready marks and finishing-order labels, hidden until used; shrunk with the table.
    for (int p = 0; p <= 3; ++p) {
        platform::ImageControl* mark = f.OK.Load(p);
        mark->SetStretch(true);
        mark->resize(RoundedPx(70 * f.LayoutScaleX), RoundedPx(29 * f.LayoutScaleY));
        mark->hide();
        platform::ImageControl* order = f.first.Load(p);
        order->SetStretch(true);
        order->resize(RoundedPx(70 * f.LayoutScaleX), RoundedPx(30 * f.LayoutScaleY));
        order->hide();
    }
    MoveDesign(f, f.OK(0), 460, 630);
    MoveDesign(f, f.first(0), 460, 580);
    const double markLeft[] = {60, 460, 900};
    const double markTop[] = {280, 88, 280};
    for (int p = 1; p <= 3; ++p) {
        MoveDesign(f, f.OK(p), markLeft[p - 1], markTop[p - 1]);
        MoveDesign(f, f.first(p), markLeft[p - 1], markTop[p - 1]);
    }
    // The top seat's ribbon goes below its score line, where its fan was (a seat that has gone
    // out has none), instead of over the labels.
    MoveDesign(f, f.first(2), 460, 114);
}

void BuildPlayArea(TableForm& f)
{
    const double x = f.LayoutScaleX;
    const double y = f.LayoutScaleY;
    const bool large = LargeScale(f);

    // The countdown clock waits below the table until a turn places it.
    PlaceDesign(f, f.Time_Img, 920, 668 + 90 + 20, 81, 38);
    f.Number->setGeometry(f.Time_Img->x() + RoundedPx(48 * x), f.Time_Img->y() + RoundedPx(5 * y),
                          RoundedPx(24 * x), RoundedPx(24 * y));
    if (!large)
        f.Number->SetFontSize(12);

    // Turn buttons: pass, hint, play left to right; sort, previous trick and restore stacked
    // at the right edge above the location frame.
    for (int j = 0; j <= 5; ++j)
        f.Operation.Load(j)->SetStretch(true);
    const auto playButtonId = [&](int i) {
        return PictureIdOf(f.Pictures.PlayButtonPics[std::size_t(i)]);
    };
    ShowResourcePicture(f.Operation(0), playButtonId(0));
    ShowResourcePicture(f.Operation(1), playButtonId(3));
    ShowResourcePicture(f.Operation(2), playButtonId(6));
    f.Operation(0)->setToolTip(QStringLiteral("可点击右键出牌"));
    for (int j = 0; j <= 2; ++j)
        f.Operation(j)->resize(RoundedPx(TurnButtonWidth * x), RoundedPx(TurnButtonHeight * y));
    PlaceTurnButtons(f, true);
    for (int j = 3; j <= 5; ++j) {
        platform::ImageControl* op = f.Operation(j);
        ShowResourcePicture(op, playButtonId(2 * j + 3));
        op->resize(RoundedPx(62 * x), RoundedPx(25 * y));
        op->move(f.Pic1->width() - op->width() - 10, f.imgLocation->y() - (j - 2) * op->height());
    }
    for (int j = 0; j <= 5; ++j) {
        f.Operation(j)->setEnabled(false);
        f.Operation(j)->hide();
    }

    // Card images: the own hand and own plays, and the played cards of the other positions.
    for (int p = 0; p <= 3; ++p) {
        TableForm::ImageArray* images = f.cardImage(p);
        for (int e = 0; e < CardImageCount; ++e) {
            platform::ImageControl* card = images->Load(e);
            card->SetStretch(true);
            card->resize(
                p == 0 ? QSize(RoundedPx(90 * x), RoundedPx(120 * y))
                       : QSize(RoundedPx(TableCardWidth * x), RoundedPx(TableCardHeight * y)));
            card->hide();
        }
    }

    // Fans take their picture's size.
    const double fanLeft[] = {0, 425, large ? 800.0 : 760.0};
    const double fanTop[] = {240, 90, 240};
    for (int e = 0; e <= 2; ++e) {
        platform::ImageControl* fan = f.shanImage.Load(e);
        fan->SetStretch(false);
        MoveDesign(f, fan, fanLeft[e], fanTop[e]);
        fan->hide();
    }

    // Bubbles: above-right of the own avatar, beside the side seats, below the top avatar.
    // Every bubble shown (pass, bomb) is 90 x 116; they shrink with the table so that the
    // right one stays inside a small window.
    for (int p = 0; p <= 3; ++p) {
        platform::ImageControl* bubble = f.Speak.Load(p);
        bubble->SetStretch(true);
        bubble->resize(RoundedPx(90 * x), RoundedPx(116 * y));
        bubble->hide();
    }
    MoveDesign(f, f.Speak(0), 94, 513);
    MoveDesign(f, f.Speak(1), 28, 280);
    f.Speak(2)->move(RoundedPx(f.Tou(2)->x() + 0.8 * f.Tou(2)->width()),
                     RoundedPx(f.Tou(2)->y() + 0.8 * f.Tou(2)->height()));
    MoveDesign(f, f.Speak(3), 916, 280);

    // Message lines, the chat toggle and the chat box.
    if (large) {
        f.Sysmsg(0)->setGeometry(312, 696, 281, 13);
        f.Sysmsg(1)->setGeometry(312, 709, 281, 13);
        f.Lbchat->setGeometry(594, 695, 25, 33);
    } else {
        const int lineHeight = RoundedPx((26 * y + 4) / 2);
        const int top = RoundedPx(696 * y - 2);
        f.Sysmsg(0)->setGeometry(RoundedPx(312 * x), top, RoundedPx(281 * x), lineHeight);
        f.Sysmsg(1)->setGeometry(RoundedPx(312 * x), top + lineHeight, RoundedPx(281 * x),
                                 lineHeight);
        PlaceDesign(f, f.Lbchat, 594, 695, 25, 33);
    }
    f.Sysmsg(0)->show();
    f.Sysmsg(1)->show();
    PlaceDesign(f, f.Chat, 312, 732, 250, 33);

    // The web view's frame; the view itself comes with the first page (table/WebView.h).
    PlaceDesign(f, f.Bird, 936, 680, 82, 80);
    ShowInFront(f.Bird);
    if (f.WebBrowser1 != nullptr)
        f.WebBrowser1->setGeometry(f.Bird->x() + 2, f.Bird->y() + 2, RoundedPx(82 * x),
                                   RoundedPx(80 * y));

    // The geometry of an empty new hand.
    const double anchors[4][2] = {{500, 430}, {170, 300}, {300, 195}, {550, 300}};
    for (int p = 0; p < SeatCount; ++p) {
        f.Table.Seats[std::size_t(p)].PlayAnchorX = std::int16_t(RoundedPx(anchors[p][0] * x));
        f.Table.Seats[std::size_t(p)].PlayAnchorY = std::int16_t(RoundedPx(anchors[p][1] * y));
    }
    f.Table.HandBaseLine = std::int16_t(RoundedPx(565 * y));
    f.Table.HandLeft = std::int16_t(RoundedPx(250 * x));
}

void PlaceOwnHand(TableForm& f, int n, bool afterDeal)
{
    const bool large = LargeScale(f);
    double base = 300;
    double step = large ? 0.22 : 0.19;
    if (!afterDeal && n <= 10) {
        step = 0.22;
        if (n >= 8)
            base = 340;
        else if (n >= 5)
            base = 380;
        else if (n >= 3 || (n == 2 && !large))
            base = 420;
        else
            base = 440;
    }
    const SeatRecord& own = f.Table.Seats[0];
    const int count = std::clamp(n, 0, HandSlots);
    for (int i = 0; i < count; ++i) {
        platform::ImageControl* card = f.cardImage0(own.HandPicture[std::size_t(i)]);
        if (card == nullptr)
            continue;
        // The step is in unscaled pixels: small cards overlap a little less.
        card->move(RoundedPx(base * f.LayoutScaleX + 90 * step * i), f.Table.HandBaseLine);
        ShowInFront(card);
    }
    // A long hand reaches under the location frame on a small table; the frame stays on top.
    if (count >= 9) {
        for (QWidget* w : {static_cast<QWidget*>(f.imgLocation), static_cast<QWidget*>(f.imgword1),
                           static_cast<QWidget*>(f.imgword2), static_cast<QWidget*>(f.Location)})
            w->raise();
    }
}

void PlaceOwnPlayedCards(TableForm& f, const int* elements, int n)
{
    const SeatRecord& own = f.Table.Seats[0];
    const double left = own.PlayAnchorX - PlayCentring(f, n);
    for (int i = 0; i < n; ++i) {
        platform::ImageControl* card = f.cardImage0(elements[i]);
        if (card == nullptr)
            continue;
        PlaceTableCard(f, card, left + i * CardStep * TableCardWidth * f.LayoutScaleX,
                       own.PlayAnchorY);
    }
}

void PlacePlayedCards(TableForm& f, int position, int first, int n)
{
    TableForm::ImageArray* images = f.cardImage(position);
    if (position < 1 || images == nullptr || n < 1)
        return;
    SeatRecord& seat = f.Table.Seats[std::size_t(position)];
    seat.PlayAnchorX = std::int16_t(PlayedCardsAnchorX(position, n, f.LayoutScaleX));

    const double left = seat.PlayAnchorX + PlayCentring(f, n);
    const double top = seat.PlayAnchorY + (position == 2 && !LargeScale(f) ? 20 : 0);
    for (int i = first; i < first + n; ++i) {
        platform::ImageControl* card = (*images)(i);
        if (card == nullptr)
            break;
        PlaceTableCard(f, card, left + (i - first) * CardStep * TableCardWidth * f.LayoutScaleX,
                       top);
    }
}

int PlayedCardsAnchorX(int position, int n, double x)
{
    static const double anchorByCount[3][3] = {{165, 155, 100}, {380, 320, 275}, {625, 525, 325}};
    const int band = n <= 5 ? 0 : n <= 9 ? 1 : 2;
    return RoundedPx(anchorByCount[std::clamp(position, 1, 3) - 1][band] * x);
}

void PlaceFan(TableForm& f, int position, int count)
{
    if (position < 1 || position > 3)
        return;
    platform::ImageControl* fan = f.shanImage(position - 1);
    if (fan == nullptr)
        return;
    if (count <= 0) {
        fan->hide();
        return;
    }
    // A hand never holds more than 14 cards; the pictures go up to 20.
    const int c = std::min(count, 20);
    const bool large = LargeScale(f);
    ShowResourcePicture(fan,
                        PictureIdOf(f.Pictures.HandFanPics[std::size_t(large ? c - 1 : c + 19)]));
    if (position == 1) {
        const double left = c >= 6 ? 0 : c >= 4 ? 30 : 60;
        fan->move(RoundedPx(left * f.LayoutScaleX), fan->y());
    } else if (position == 3) {
        const double left = c >= 6 ? (large ? 800 : 760) : c >= 4 ? 830 : 860;
        fan->move(RoundedPx(left * f.LayoutScaleX), fan->y());
    }
    fan->show();
}

void PlaceTurnButtons(TableForm& f, bool withPass)
{
    const double x = f.LayoutScaleX;
    const double step = 1.3 * TurnButtonWidth * x;
    const double top = TurnButtonTop * f.LayoutScaleY;
    // Left to right: pass, hint, play; a lead leaves the pass button's place to the hint.
    int place = withPass ? 0 : -1;
    for (int j : {2, 1, 0}) {
        platform::ImageControl* button = f.Operation(j);
        if (place >= 0 && button)
            button->move(RoundedPx(TurnButtonsLeft * x + place * step), RoundedPx(top));
        ++place;
    }
}

void PlaceCountdownClock(TableForm& f, int position)
{
    const double x = f.LayoutScaleX;
    const double y = f.LayoutScaleY;
    const bool large = LargeScale(f);
    const double width = f.Time_Img->width();
    double left = 0;
    double top = 0;
    switch (position) {
    case 0:
        left = 875 * x;
        top = 550 * y;
        break;
    case 1:
        left = 0.2 * width;
        top = 210 * y;
        break;
    case 2:
        left = large ? 600 : 450;
        top = large ? 100 : 75;
        break;
    case 3:
        left = 1024 * x - 1.2 * width;
        top = 210 * y;
        break;
    default:
        return;
    }
    f.Time_Img->move(RoundedPx(left), RoundedPx(top));
    f.Time_Img->raise();
    f.Number->move(f.Time_Img->x() + RoundedPx(48 * x), f.Time_Img->y() + RoundedPx(5 * y));
    f.Number->raise();
}

} // namespace tolvane::table
