/*
 * Wires the table window's hover signals to the table's handlers. Moving over one of the nine row
 * buttons or the six turn buttons calls its move handler with that button's index, and leaving it
 * restores that one button. Moving over the felt or the bottom bar restores all of them. The
 * phrase labels follow the same pattern through imgLocation.
 */
#include "table/Namespace.h"
#include "table/TableEvents.h"

#include "table/ButtonRow.h"
#include "table/DesignLook.h"
#include "table/TableAccessible.h"
#include "table/TableForm.h"

namespace tolvane::table
{

void ConnectTableEvents(TableForm& f)
{
    // The design pictures belong to the window from its construction: start-up sizes and
    // paints with them before the table is built.
    ApplyDesignLook(f);
    InstallTableAccessibility(f);

    // The lambdas capture the form by pointer. Each connection uses the form as its context
    // object, so the connections go away when the form is destroyed.
    TableForm* form = &f;
    // The loop bounds match the array sizes made in CreateButtonRows: nine AnNiu elements and six
    // Operation elements.
    for (int k = 0; k <= 8; ++k) {
        platform::ImageControl* button = f.AnNiu(k);
        QObject::connect(button, &platform::ImageControl::MouseMove, &f,
                         [form, k] { AnNiuMouseMove(*form, k); });
        QObject::connect(button, &platform::ImageControl::MouseLeave, &f,
                         [form, k] { RestoreRowButton(*form, k); });
    }
    for (int j = 0; j <= 5; ++j) {
        QObject::connect(f.Operation(j), &platform::ImageControl::MouseMove, &f,
                         [form, j] { OperationMouseMove(*form, j); });
        QObject::connect(f.Operation(j), &platform::ImageControl::MouseLeave, &f,
                         [form, j] { RestorePlayButton(*form, j); });
    }
    // Moving onto the felt Pic1 or the bottom bar imgDilan resets both button sets through
    // RestoreButtons.
    QObject::connect(f.Pic1, &platform::PictureBox::MouseMove, &f,
                     [form] { RestoreButtons(*form); });
    QObject::connect(f.imgDilan, &platform::ImageControl::MouseMove, &f,
                     [form] { RestoreButtons(*form); });
    QObject::connect(f.imgword1, &platform::ImageControl::MouseMove, &f,
                     [form] { PhraseLabelMouseMove(*form, 1); });
    QObject::connect(f.imgword2, &platform::ImageControl::MouseMove, &f,
                     [form] { PhraseLabelMouseMove(*form, 2); });
    // Moving over imgLocation, or leaving either phrase label, restores both phrase labels.
    QObject::connect(f.imgLocation, &platform::ImageControl::MouseMove, &f,
                     [form] { RestorePhraseLabels(*form); });
    for (platform::ImageControl* label : {f.imgword1, f.imgword2})
        QObject::connect(label, &platform::ImageControl::MouseLeave, &f,
                         [form] { RestorePhraseLabels(*form); });
}

} // namespace tolvane::table
