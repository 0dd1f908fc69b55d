/*
 * Switches the pictures of the table's button row (buttons 0 to 8), its play buttons (0 to 5) and
 * the two phrase labels between normal and hover looks. The hover flags in f.ButtonRow make each
 * look change happen once per enter and leave, however many move events arrive. It also opens the
 * rules page, trying the operator's site first, and ends or offers the continue call.
 */
#include "table/ButtonRow.h"

#include "platform/MessageBox.h"
#include "platform/RulesPage.h"
#include "table/Namespace.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "table/WebView.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace tolvane::table
{

namespace
{

int ButtonRowId(const TableForm& f, int index)
{
    // An index out of range gives -1, which is passed on to ShowResourcePicture as it is.
    if (index < 0 || index >= int(f.Pictures.ButtonRowPics.size()))
        return -1;
    return PictureIdOf(f.Pictures.ButtonRowPics[std::size_t(index)]);
}

int PlayButtonId(const TableForm& f, int index)
{
    if (index < 0 || index >= int(f.Pictures.PlayButtonPics.size()))
        return -1;
    return PictureIdOf(f.Pictures.PlayButtonPics[std::size_t(index)]);
}

} // namespace

void ShowButtonRowPicture(TableForm& f, int button, int entry)
{
    ShowResourcePicture(f.AnNiu(button), ButtonRowId(f, entry));
}

int ButtonRowPicture(const TableForm& f, int k, bool hover)
{
    if (k < 0 || k > 8)
        return -1;
    // Each button has a normal and a hover picture side by side, and entries 4 and 5 are skipped:
    // button 0 uses 0, button 1 uses 2, button 3 uses 8, button 8 uses 18; hover adds 1. Button 2
    // chooses between 4 and 6.
    int normal = k <= 1 ? 2 * k : 2 * k + 2;
    // Before the first hand the continue button reads 开始 until it is clicked.
    if (k == 2)
        normal = f.Table.HandsPlayed < 1 && f.ButtonRow.StartLook ? 4 : 6;
    return ButtonRowId(f, normal + (hover ? 1 : 0));
}

void AnNiuMouseMove(TableForm& f, int k)
{
    // A flag already set means the hover look is showing, so repeated moves draw nothing.
    if (k < 0 || k > 8 || f.ButtonRow.ButtonHover[std::size_t(k)])
        return;
    f.ButtonRow.ButtonHover[std::size_t(k)] = true;
    ShowResourcePicture(f.AnNiu(k), ButtonRowPicture(f, k, true));
}

void OperationMouseMove(TableForm& f, int j)
{
    if (j < 0 || j > 5 || f.ButtonRow.PlayButtonHover[std::size_t(j)])
        return;
    f.ButtonRow.PlayButtonHover[std::size_t(j)] = true;
    // The pass button keeps its look; sort, previous trick and restore turn grey.
    if (j <= 1)
        ShowResourcePicture(f.Operation(j), PlayButtonId(f, 3 * j + 1));
    else if (j >= 3)
        ShowResourcePicture(f.Operation(j), PlayButtonId(f, 2 * j + 4));
}

void ShowViewButtons(TableForm& f, bool shown)
{
    // Buttons 3 to 5 are shown with their normal pictures 9, 11 and 13 and their hover cleared, or
    // hidden and disabled.
    for (int j = 3; j <= 5; ++j)
        f.Operation.With(j, [&](platform::ImageControl& c) {
            c.setEnabled(shown);
            if (!shown) {
                c.hide();
                return;
            }
            f.ButtonRow.PlayButtonHover[std::size_t(j)] = false;
            ShowResourcePicture(&c, PlayButtonId(f, 2 * j + 3));
            c.show();
            c.raise();
        });
}

void RestoreRowButton(TableForm& f, int k)
{
    if (k < 0 || k > 8 || !f.ButtonRow.ButtonHover[std::size_t(k)])
        return;
    f.ButtonRow.ButtonHover[std::size_t(k)] = false;
    ShowResourcePicture(f.AnNiu(k), ButtonRowPicture(f, k, false));
}

void RestorePlayButton(TableForm& f, int j)
{
    if (j < 0 || j > 5 || !f.ButtonRow.PlayButtonHover[std::size_t(j)])
        return;
    f.ButtonRow.PlayButtonHover[std::size_t(j)] = false;
    // Normal pictures: buttons 0 to 2 use 0, 3 and 6; buttons 3 to 5 use 9, 11 and 13, matching
    // ShowViewButtons.
    ShowResourcePicture(f.Operation(j), PlayButtonId(f, j <= 2 ? 3 * j : 2 * j + 3));
}

void RestoreButtons(TableForm& f)
{
    for (int k = 0; k <= 8; ++k)
        RestoreRowButton(f, k);
    for (int j = 0; j <= 5; ++j)
        RestorePlayButton(f, j);
}

void PhraseLabelMouseMove(TableForm& f, int which)
{
    bool& hover = which == 1 ? f.ButtonRow.PhraseHover1 : f.ButtonRow.PhraseHover2;
    // A value other than 1 or 2 binds to the second flag but returns before touching it.
    if (hover || (which != 1 && which != 2))
        return;
    hover = true;
    ShowResourcePicture(which == 1 ? f.imgword1 : f.imgword2, which == 1 ? 518 : 519);
}

void RestorePhraseLabels(TableForm& f)
{
    if (f.ButtonRow.PhraseHover1) {
        f.ButtonRow.PhraseHover1 = false;
        ShowResourcePicture(f.imgword1, 516);
    }
    if (f.ButtonRow.PhraseHover2) {
        f.ButtonRow.PhraseHover2 = false;
        ShowResourcePicture(f.imgword2, 517);
    }
}

QString OperatorSite()
{
    // Read trimmed, falling back to the built-in site when unset or blank; trailing slashes are
    // stripped, so appending a path yields exactly one slash between them.
    QString site = qEnvironmentVariable("TOLVANE_SITE").trimmed();
    if (site.isEmpty())
        site = QStringLiteral("https://www.vexo.example");
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

bool OperatorSiteIsSet()
{
    // Whether the operator chose a site, as opposed to OperatorSite falling back to its default.
    return !qEnvironmentVariable("TOLVANE_SITE").trimmed().isEmpty();
}

QString OperatorSiteHost()
{
    const QUrl site(OperatorSite(), QUrl::StrictMode);
    // Empty when the site is not a valid web address.
    return IsWebAddress(site) ? site.host() : QString();
}

QString RulesPageUrl()
{
    const QString site = OperatorSite();
    const QUrl url(site + QStringLiteral("/gameinfo/tolva/index.php"), QUrl::StrictMode);
    // Empty when the site joined with the rules path is not a valid web address.
    return IsWebAddress(url) ? url.toString() : QString();
}

// The operator's page when the operator set a site and a browser opens it; otherwise the page
// shipped with the game, which needs neither.
void OpenRulesPage(TableForm& f)
{
    // Without an operator site the address is empty, so only the shipped page is tried.
    const QString address = OperatorSiteIsSet() ? RulesPageUrl() : QString();
    if (!address.isEmpty() && QDesktopServices::openUrl(QUrl(address)))
        return;
    if (platform::ShowRulesPage(&f))
        return;
    if (address.isEmpty())
        return; // the missing page is said already
    // Neither a browser nor the shipped page: the user still learns where the rules are, the
    // address whole, selectable in the box and already on the clipboard.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(address);
    platform::ShowMessageBox(
        &f, QStringLiteral("无法打开规则页面，请用浏览器访问（地址已复制）：\n") + address,
        QStringLiteral("规则"));
}

namespace
{

const QString ContinueLines[] = {QStringLiteral("请点击【继续】按钮继续游戏！"),
                                 QStringLiteral("游戏将在15秒内开始")};

} // namespace

void EndContinueCall(TableForm& f)
{
    // Each of the two system lists is cleared only when it holds exactly its continue line, so any
    // other message stays.
    for (int i = 0; i < 2; ++i)
        f.Sysmsg.With(i, [i](platform::ListBoxControl& l) {
            if (l.ListCount() == 1 && l.List(0) == ContinueLines[i])
                l.Clear();
        });
    // Paired with OfferContinueButton, which re-enables the same button.
    f.AnNiu.With(2, [](platform::ImageControl& c) { c.setEnabled(false); });
}

void OfferContinueButton(TableForm& f)
{
    f.AnNiu.With(2, [](platform::ImageControl& c) { c.setEnabled(true); });
}

} // namespace tolvane::table
