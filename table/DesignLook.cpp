/*
 * Dresses the table window before start-up: design pictures go onto the table area, skin, bars,
 * location frame, clock, bird and title-bar buttons, resource pictures onto the two phrase labels,
 * and text colours and fonts onto the labels. Pictures come through the cached LoadDesignPicture,
 * and a picture that cannot be decoded leaves its control as it was, so the window still builds
 * without it.
 */
#include "table/Namespace.h"
#include "table/DesignLook.h"

#include "platform/ListBoxControl.h"
#include "table/PictureDisplay.h"
#include "table/PictureTables.h"
#include "table/TableForm.h"

namespace tolvane::table
{

namespace
{

void SetDesignPicture(platform::ImageControl* control, const char* name)
{
    const QPixmap picture = LoadDesignPicture(QLatin1String(name));
    if (control != nullptr && !picture.isNull())
        control->SetPicture(picture);
}

// The label is used without a check, so it must exist; bold false also clears any bold the font
// already had.
void SetTextColour(platform::LabelControl* label, const QColor& colour, bool bold = false)
{
    label->SetForeColor(colour);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

void ApplyDesignLook(TableForm& f)
{
    const QPixmap large = LoadDesignPicture(QStringLiteral("table_large"));
    if (!large.isNull())
        f.Pic1->SetPicture(large);
    // The small-screen table (Pic2) is decoded only when that layout is chosen.

    SetDesignPicture(f.Skin, "skin");
    SetDesignPicture(f.imgDilan, "bar_bottom");
    SetDesignPicture(f.imgDinglan, "bar_top");
    SetDesignPicture(f.imgLocation, "location");
    SetDesignPicture(f.Time_Img, "clock");
    SetDesignPicture(f.Bird, "bird");
    const char* const close[] = {"close_normal", "close_hover", "close_pressed"};
    const char* const minimise[] = {"min_normal", "min_hover", "min_pressed"};
    // Elements 1, 2 and 3 of each title-bar array take the normal, hover and pressed pictures in
    // list order; element 0 gets none and is hidden below.
    for (int i = 0; i < 3; ++i) {
        SetDesignPicture(f.ImgClose(i + 1), close[i]);
        SetDesignPicture(f.ImgMin(i + 1), minimise[i]);
    }
    ShowResourcePicture(f.imgword1, 516);
    ShowResourcePicture(f.imgword2, 517);

    // The title bar exists only where a frame is painted around the table.
    for (QWidget* w : {static_cast<QWidget*>(f.ImgClose(0)), static_cast<QWidget*>(f.ImgMin(0)),
                       static_cast<QWidget*>(f.LbMove), static_cast<QWidget*>(f.lcaption)})
        w->hide();

    // The message lines are two rows of text on the bar, not boxes.
    for (int i = 0; i < 2; ++i) {
        platform::ListBoxControl* line = f.Sysmsg(i);
        // Frame, scroll bars and background fill all go, so only the text shows over the bar
        // picture; with the scroll bars off, text wider than the line is cut rather than scrolled.
        line->setFrameShape(QFrame::NoFrame);
        line->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        line->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        line->setStyleSheet(
            QStringLiteral("QListWidget { background: transparent; color: #F4ECD8; border: none; }"
                           "QListWidget::item { padding: 0px; }"));
        line->viewport()->setAutoFillBackground(false);
        line->SetFontSize(8);
    }

    const QColor light(0xF4, 0xEC, 0xD8);
    const QColor gold(0xF2, 0xC9, 0x4C);
    f.Nid.ForEach([&](platform::LabelControl& l) { SetTextColour(&l, light, true); });
    f.Cash.ForEach([&](platform::LabelControl& l) { SetTextColour(&l, gold); });
    f.Level.ForEach([&](platform::LabelControl& l) { SetTextColour(&l, light); });
    for (int p = 0; p < 4; ++p) {
        SetTextColour(f.ImgDefen(p), light);
        SetTextColour(f.LblDefen(p), gold, true);
    }
    SetTextColour(f.Lab_benlun, light);
    SetTextColour(f.lab_fenshu, gold, true);
    SetTextColour(f.Location, light, true);
    // The number stands out from the light and gold labels: bright green, bold, centred and 14
    // points.
    SetTextColour(f.Number, QColor(0, 255, 0), true);
    f.Number->setAlignment(Qt::AlignCenter);
    f.Number->SetFontSize(14);
}

} // namespace tolvane::table
