// The button row AnNiu(0..8): the hover looks of its buttons, the turn buttons and the phrase
// labels, and the rules page (what the other buttons do: lobby/ButtonRowClicks.h).
#pragma once

#include "table/Namespace.h"

#include <QString>

namespace tolvane::table
{

class TableForm;

// The picture AnNiu(k) shows now, normal or hover, from ButtonRowPics; -1 outside 0..8.
int ButtonRowPicture(const TableForm& f, int k, bool hover);

// AnNiu(button) shows entry of ButtonRowPics (an entry outside leaves it as it is).
void ShowButtonRowPicture(TableForm& f, int button, int entry);

// The mouse entered AnNiu(k) / Operation(j): the hover picture once.
void AnNiuMouseMove(TableForm& f, int k);
void OperationMouseMove(TableForm& f, int j);
// Sort, previous trick and restore (Operation 3..5, stacked above the location frame): offered,
// enabled and in their normal look while a seated player's hand runs; hidden otherwise.
void ShowViewButtons(TableForm& f, bool shown);
// The mouse left AnNiu(k) / Operation(j): its normal picture, if it showed the hover one.
void RestoreRowButton(TableForm& f, int k);
void RestorePlayButton(TableForm& f, int j);
// The mouse is over the table area or the bottom bar: every hovered button back to normal.
void RestoreButtons(TableForm& f);
// The mouse entered imgword1 (which 1) or imgword2 (which 2).
void PhraseLabelMouseMove(TableForm& f, int which);
// The mouse is over the location frame: the phrase labels back to normal.
void RestorePhraseLabels(TableForm& f);

// The operator's web site, an installation setting: $TOLVANE_SITE, else a harmless default.
QString OperatorSite();
// Its host name, for the welcome line; empty when the setting is not an http(s) address.
QString OperatorSiteHost();
// The rules page: the operator's site ($TOLVANE_SITE, an http or https address) followed by
// "/gameinfo/tolva/index.php"; empty when the site is not such an address.
QString RulesPageUrl();
// The operator named a site (TOLVANE_SITE); the default is a placeholder nobody answers at.
bool OperatorSiteIsSet();
// AnNiu(7): asks the desktop to open the operator's rules page when a site is set; when none is
// set or it cannot be opened, shows the rules page shipped with the game (platform::RulesPage).
void OpenRulesPage(TableForm& f);

// A hand is dealt: the last hand's call to continue leaves the message lines, and the continue
// button is dimmed (a click does nothing) until it is offered again.
void EndContinueCall(TableForm& f);
// The continue button can be clicked again (the hand is over, the user is seated anew).
void OfferContinueButton(TableForm& f);

} // namespace tolvane::table
