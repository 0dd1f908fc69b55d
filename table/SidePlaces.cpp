#include "table/Namespace.h"
#include "table/SidePlaces.h"

#include "table/TableForm.h"
#include "table/TableLayout.h"

#include <algorithm>

namespace tolvane::table
{

namespace
{

// Apart from the bars, the hand and each other.
constexpr int Margin = 6;
// The leftmost own card of any hand (PlaceOwnHand's smallest base), in design pixels.
constexpr int OwnHandLeft = 300;

// The felt between the two bars (96 and 117 design pixels tall), in the table area's
// coordinates.
int FeltTop(const TableForm& f)
{
    return RoundedPx(96 * f.LayoutScaleY);
}

int FeltBottom(const TableForm& f)
{
    return f.Pic1->height() - RoundedPx(117 * f.LayoutScaleY);
}

int HandLeft(const TableForm& f)
{
    return RoundedPx(OwnHandLeft * f.LayoutScaleX);
}

QPoint OnScreen(const TableForm& f, int left, int top)
{
    return f.Pic1->mapToGlobal(QPoint(left, top));
}

} // namespace

int ChatPlaceWidth(const TableForm& f, int wanted)
{
    return std::min(wanted, HandLeft(f) - 2 * Margin);
}

QPoint ChatPlace(const TableForm& f, QSize size)
{
    return OnScreen(f, Margin, std::max(FeltTop(f), FeltBottom(f) - Margin - size.height()));
}

QPoint SettingsPlace(const TableForm& f, QSize size)
{
    return OnScreen(f, f.Pic1->width() - Margin - size.width(), FeltTop(f) + Margin);
}

int HistoryPlaceHeight(const TableForm& f, int wanted)
{
    const int turnButtons = RoundedPx(TurnButtonTop * f.LayoutScaleY);
    return std::min(wanted, turnButtons - Margin - (FeltTop(f) + Margin));
}

QPoint HistoryPlace(const TableForm& f, QSize size)
{
    return OnScreen(f, (f.Pic1->width() - size.width()) / 2, FeltTop(f) + Margin);
}

} // namespace tolvane::table
