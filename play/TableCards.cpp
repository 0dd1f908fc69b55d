/*
 * Shows and hides the card images a position has on the table, as listed in a TableCardColumn, and
 * hands out finishing-order marks. ListedCount clamps the stored count, so a bad value never walks
 * past the column.
 */
#include "play/Namespace.h"
#include "play/TableCards.h"

#include "platform/WindowOps.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"

namespace tolvane::play
{

namespace
{

// Does nothing when the position has no image array; entries outside the image range are skipped
// rather than ending the loop.
template <typename Action>
void ForListed(TableForm& f, int position, const TableCardColumn& column, Action action)
{
    TableForm::ImageArray* images = f.cardImage(position);
    if (!images)
        return;
    const int n = ListedCount(column);
    for (int k = 0; k < n; ++k) {
        const int index = column[std::size_t(k)];
        if (index < 0 || index >= CardImageCount)
            continue;
        if (platform::ImageControl* c = (*images)(index))
            action(*c);
    }
}

} // namespace

int ListedCount(const TableCardColumn& column)
{
    const int n = column[TableCardCountRow];
    // For example, a count of 40 reads 33 entries, and -2 reads none.
    return n < 0 ? 0 : n > TableCardCountRow ? TableCardCountRow : n;
}

void HideListedCards(TableForm& f, int position, const TableCardColumn& column)
{
    ForListed(f, position, column, [](platform::ImageControl& c) { c.hide(); });
}

void ShowListedCards(TableForm& f, int position, const TableCardColumn& column)
{
    ForListed(f, position, column, [](platform::ImageControl& c) {
        c.show();
        platform::BringToFront(&c);
    });
}

void MarkFinished(TableForm& f, int position)
{
    const int order = TakeFinishOrder(f.Table.FinishCount);
    if (order >= 0)
        ShowFinishMark(f, position, order);
}

int TakeFinishOrder(std::int16_t& finishCount)
{
    // Only three marks are handed out, 0, 1 and 2 in turn. After that, or when the count is
    // negative, the count stays where it is and -1 comes back.
    if (finishCount < 0 || finishCount >= 3)
        return -1;
    return finishCount++;
}

void ShowFinishMark(TableForm& f, int position, int order)
{
    if (platform::ImageControl* mark = f.first(position)) {
        ShowResourcePicture(mark, PictureIdOf(f.Pictures.FinishOrderPics[std::size_t(order)]));
        mark->show();
        platform::BringToFront(mark);
    }
}

} // namespace tolvane::play
