/*
 * Empties a departed player's seat, the record before the panel; both functions do nothing for a
 * position outside 0 to SeatCount-1.
 */
#include "protocol/Namespace.h"
#include "protocol/SeatView.h"

#include "table/TableForm.h"

namespace tolvane::protocol
{

void ClearSeat(TableForm& f, int position)
{
    if (position < 0 || position >= SeatCount)
        return;
    ClearSeatRecord(f.Table, position);
    ClearSeatPanel(f, position);
}

void ClearSeatPanel(TableForm& f, int position)
{
    if (position < 0 || position >= SeatCount)
        return;
    f.OK.With(position, [](platform::ImageControl& c) { c.hide(); });
    f.Tou.With(position, [](platform::ImageControl& c) { c.ClearPicture(); });
    // The ready mark is hidden and the avatar cleared, but these three labels only lose their text
    // and stay visible.
    for (TableForm::LabelArray* a : {&f.Nid, &f.Cash, &f.Level})
        a->With(position, [](platform::LabelControl& c) { c.SetCaption(QString()); });
}

} // namespace tolvane::protocol
