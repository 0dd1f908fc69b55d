/*
 * Returns the table window's controls to their between-hands state. It hides cards, fans, bubbles,
 * turn buttons, the clock and the finishing marks, and sets the point labels back to 0. On a
 * scaled layout it also moves the three fans back to their places.
 */
#include "table/Namespace.h"
#include "table/TableClearView.h"

#include "table/TableForm.h"

namespace tolvane::table
{

namespace
{

void Hide(platform::ImageControl& c)
{
    c.hide();
}

} // namespace

void ClearTableControls(TableForm& f)
{
    const double x = f.LayoutScaleX;
    const double y = f.LayoutScaleY;
    f.Speak.ForEach(Hide);
    // Own-hand elements are re-enabled and resized to 90×120 scaled: for example, scale factors of
    // 0.8 give 72×96.
    f.cardImage0.ForEach([x, y](platform::ImageControl& c) {
        c.hide();
        c.setEnabled(true);
        // Back to the hand's card size: an own play shrank some to the felt's size.
        c.resize(qRound(90 * x), qRound(120 * y));
    });
    for (TableForm::ImageArray* a : {&f.cardImage1, &f.cardImage2, &f.cardImage3})
        a->ForEach(Hide);

    f.shanImage.ForEach(Hide);
    // The score values are reset and raised in one loop, then hidden together with their captions
    // in the next.
    for (int p = 0; p < SeatCount; ++p) {
        f.LblDefen(p)->SetCaption(QStringLiteral("0"));
        f.LblDefen(p)->raise();
    }
    for (int p = 0; p < SeatCount; ++p) {
        f.ImgDefen(p)->hide();
        f.LblDefen(p)->hide();
    }
    f.Operation.ForEach(Hide);
    f.Time_Img->hide();
    f.Number->hide();
    f.first.ForEach(Hide);
    f.lab_fenshu->SetCaption(QStringLiteral("0"));

    // Fans are repositioned only when the horizontal scale differs from 1.0; otherwise their
    // earlier places stand.
    if (x != 1.0) {
        // The fans' places on the small table.
        f.shanImage.With(0, [y](platform::ImageControl& c) { c.move(0, qRound(240 * y)); });
        f.shanImage.With(
            1, [x, y](platform::ImageControl& c) { c.move(qRound(425 * x), qRound(90 * y)); });
        f.shanImage.With(
            2, [x, y](platform::ImageControl& c) { c.move(qRound(760 * x), qRound(240 * y)); });
    }
}

} // namespace tolvane::table
