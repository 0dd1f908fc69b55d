#include "play/Namespace.h"
#include "play/HandOrder.h"

#include "platform/WindowOps.h"
#include "table/TableForm.h"

#include <algorithm>
#include <vector>

namespace tolvane::play
{

void ToggleHandOrder(TableForm& f)
{
    TableState& t = f.Table;
    SeatRecord& own = t.Seats[0];
    const int n = std::clamp<int>(own.HandCount, 0, HandSlots);
    std::vector<rules::CardWord> words(own.Hand.begin(), own.Hand.begin() + n);
    const std::vector<int> from = t.HandGrouped ? rules::SortHandOrder(words.data(), n)
                                                : rules::GroupHandOrder(words.data(), n);
    if (int(from.size()) != n)
        return;
    t.HandGrouped = !t.HandGrouped;
    std::vector<int> lefts(std::size_t(n), 0);
    for (int k = 0; k < n; ++k)
        if (const platform::ImageControl* c = f.cardImage0(own.HandPicture[std::size_t(k)]))
            lefts[std::size_t(k)] = c->x();
    const auto pictures = own.HandPicture;
    for (int k = 0; k < n; ++k) {
        own.Hand[std::size_t(k)] = words[std::size_t(k)];
        own.HandPicture[std::size_t(k)] = pictures[std::size_t(from[std::size_t(k)])];
    }
    // Left to right, each card over the one before it, as the deal lays them.
    for (int k = 0; k < n; ++k)
        if (platform::ImageControl* c = f.cardImage0(own.HandPicture[std::size_t(k)])) {
            c->move(lefts[std::size_t(k)], c->y());
            platform::BringToFront(c);
        }
    // A long hand reaches under the location frame on a small table; the frame stays on top.
    if (n >= 9)
        for (QWidget* w : {static_cast<QWidget*>(f.imgLocation), static_cast<QWidget*>(f.imgword1),
                           static_cast<QWidget*>(f.imgword2), static_cast<QWidget*>(f.Location)})
            w->raise();
}

} // namespace tolvane::play
