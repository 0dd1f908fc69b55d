// The button row AnNiu(0..8), the hover looks of the turn buttons and phrase labels, and what
// each button of the row does.
#pragma once

#include <QString>

class MainForm;

// The picture AnNiu(k) shows now, normal or hover, from ButtonRowPics; -1 outside 0..8.
int ButtonRowPicture(const MainForm& f, int k, bool hover);

// The mouse entered AnNiu(k) / Operation(j): the hover picture once.
void AnNiuMouseMove(MainForm& f, int k);
void OperationMouseMove(MainForm& f, int j);
// The mouse left AnNiu(k) / Operation(j): its normal picture, if it showed the hover one.
void RestoreRowButton(MainForm& f, int k);
void RestorePlayButton(MainForm& f, int j);
// The mouse is over the table area or the bottom bar: every hovered button back to normal.
void RestoreButtons(MainForm& f);
// The player information window goes away when the mouse leaves the avatars.
void HideInformationWindow(MainForm& f);
// The mouse entered imgword1 (which 1) or imgword2 (which 2).
void PhraseLabelMouseMove(MainForm& f, int which);
// The mouse is over the location frame: the phrase labels back to normal.
void RestorePhraseLabels(MainForm& f);

// A click on AnNiu(k).
void AnNiuClick(MainForm& f, int k);
// AnNiu(2): ready for the next hand; queues the continue message at most once.
void ContinueClick(MainForm& f);
// AnNiu(4): the table goes to the task bar with its side windows.
void HideTable(MainForm& f);

// The operator's web site, an installation setting: $TOLVANE_SITE, else a harmless default.
QString OperatorSite();
// Its host name, for the welcome line; empty when the setting is not an http(s) address.
QString OperatorSiteHost();
// The rules page: the operator's site ($TOLVANE_SITE, an http or https address) followed by
// "/gameinfo/tolva/index.php"; empty when the site is not such an address.
QString RulesPageUrl();
// AnNiu(7): asks the desktop to open the rules page; when it cannot, the two message lines
// say so and give the address.
void OpenRulesPage(MainForm& f);
