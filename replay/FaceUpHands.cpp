#include "replay/FaceUpHands.h"

#include "platform/ImageControl.h"
#include "platform/PictureBox.h"
#include "platform/WindowOps.h"
#include "replay/Namespace.h"
#include "table/PictureDisplay.h"
#include "table/PictureTables.h"
#include "table/TableForm.h"

#include <QRect>
#include <QtMath>

namespace tolvane::replay
{

namespace
{

// Design pixels: a card at half size, overlapping so that fourteen fit beside the played cards.
constexpr double CardWidth = 40;
constexpr double CardHeight = 54;
constexpr double Step = 21;

} // namespace

FaceUpHands::FaceUpHands(TableForm& f) : f_(f)
{
    for (int pos = 1; pos <= 3; ++pos)
        for (int k = 0; k < MaxCards; ++k) {
            platform::ImageControl*& c = cards_[std::size_t(pos - 1)][std::size_t(k)];
            // On the table beside its bubbles, so that those can stand over the cards.
            c = new platform::ImageControl(f.Pic1);
            c->setObjectName(QStringLiteral("FaceUp%1_%2").arg(pos).arg(k));
            c->SetStretch(true);
            c->hide();
        }
}

void FaceUpHands::Show(int position, std::vector<rules::CardWord> cards)
{
    if (position < 1 || position > 3)
        return;
    if (platform::ImageControl* fan = f_.shanImage(position - 1))
        fan->hide();
    rules::SortHand(cards.data(), int(cards.size()));
    const double sx = f_.LayoutScaleX;
    const double sy = f_.LayoutScaleY;
    const double designWidth = f_.Pic1->width() / sx;
    auto& row = cards_[std::size_t(position - 1)];
    for (int k = 0; k < MaxCards; ++k) {
        platform::ImageControl* c = row[std::size_t(k)];
        if (k >= int(cards.size())) {
            c->hide();
            continue;
        }
        const int code = rules::FaceCodeOf(cards[std::size_t(k)]);
        if (code < 0 || code >= int(f_.Pictures.CardFacePics.size()) ||
            !ShowResourcePicture(c, PictureIdOf(f_.Pictures.CardFacePics[std::size_t(code)]))) {
            c->hide();
            continue;
        }
        // Left and right seats: a column down the edge; the top seat: a row under its name.
        double x = 6;
        double y = 150 + k * Step;
        if (position == 3)
            x = designWidth - 6 - CardWidth;
        if (position == 2) {
            x = designWidth / 2 - (MaxCards * Step + CardWidth) / 2 + k * Step;
            y = 96;
        }
        c->setGeometry(qRound(x * sx), qRound(y * sy), qRound(CardWidth * sx),
                       qRound(CardHeight * sy));
        c->show();
        platform::BringToFront(c);
    }
    // What the seat says (过, 炸) stands beside its cards, never over them: the cards are what a
    // replay is watched for. The finishing mark stays readable over them.
    QRect shown;
    for (const platform::ImageControl* c : row)
        if (!c->isHidden())
            shown |= c->geometry();
    if (platform::ImageControl* bubble = f_.Speak(position); bubble && !bubble->isHidden()) {
        if (shown.intersects(bubble->geometry())) {
            QPoint to = bubble->pos();
            if (position == 1)
                to.setX(shown.right() + 4);
            else if (position == 3)
                to.setX(shown.left() - 4 - bubble->width());
            else
                to.setY(shown.bottom() + 4);
            bubble->move(to);
        }
        platform::BringToFront(bubble);
    }
    if (platform::ImageControl* mark = f_.first(position); mark && !mark->isHidden())
        platform::BringToFront(mark);
}

} // namespace tolvane::replay
