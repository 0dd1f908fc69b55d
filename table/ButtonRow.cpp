#include "table/ButtonRow.h"

#include "app/MainForm.h"
#include "audio/SettingsWindow.h"
#include "audio/SoundSettings.h"
#include "chat/TalkWindow.h"
#include "lobby/Leaving.h"
#include "lobby/TableClear.h"
#include "net/PacketQueue.h"
#include "platform/WindowOps.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/RecordWindows.h"
#include "results/ScoreWindow.h"
#include "table/PictureDisplay.h"
#include "wire/ClientMessages.h"

#include <QDesktopServices>
#include <QUrl>

namespace
{

int ButtonRowId(const MainForm& f, int index)
{
    if (index < 0 || index >= int(f.Pictures.ButtonRowPics.size()))
        return -1;
    return PictureIdOf(f.Pictures.ButtonRowPics[std::size_t(index)]);
}

int PlayButtonId(const MainForm& f, int index)
{
    if (index < 0 || index >= int(f.Pictures.PlayButtonPics.size()))
        return -1;
    return PictureIdOf(f.Pictures.PlayButtonPics[std::size_t(index)]);
}

bool ValidWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

int ButtonRowPicture(const MainForm& f, int k, bool hover)
{
    if (k < 0 || k > 8)
        return -1;
    int normal = k <= 1 ? 2 * k : 2 * k + 2;
    // Before the first hand the continue button reads 开始 until it is clicked.
    if (k == 2)
        normal = f.Table.HandsPlayed < 1 && f.ButtonRow.StartLook ? 4 : 6;
    return ButtonRowId(f, normal + (hover ? 1 : 0));
}

void AnNiuMouseMove(MainForm& f, int k)
{
    if (k < 0 || k > 8 || f.ButtonRow.ButtonHover[std::size_t(k)])
        return;
    f.ButtonRow.ButtonHover[std::size_t(k)] = true;
    ShowResourcePicture(f.AnNiu(k), ButtonRowPicture(f, k, true));
}

void OperationMouseMove(MainForm& f, int j)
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

void RestoreRowButton(MainForm& f, int k)
{
    if (k < 0 || k > 8 || !f.ButtonRow.ButtonHover[std::size_t(k)])
        return;
    f.ButtonRow.ButtonHover[std::size_t(k)] = false;
    ShowResourcePicture(f.AnNiu(k), ButtonRowPicture(f, k, false));
}

void RestorePlayButton(MainForm& f, int j)
{
    if (j < 0 || j > 5 || !f.ButtonRow.PlayButtonHover[std::size_t(j)])
        return;
    f.ButtonRow.PlayButtonHover[std::size_t(j)] = false;
    ShowResourcePicture(f.Operation(j), PlayButtonId(f, j <= 2 ? 3 * j : 2 * j + 3));
}

void RestoreButtons(MainForm& f)
{
    for (int k = 0; k <= 8; ++k)
        RestoreRowButton(f, k);
    for (int j = 0; j <= 5; ++j)
        RestorePlayButton(f, j);
    HideInformationWindow(f);
}

void HideInformationWindow(MainForm& f)
{
    if (f.Information != nullptr && f.Information->isVisible())
        f.Information->hide();
}

void PhraseLabelMouseMove(MainForm& f, int which)
{
    bool& hover = which == 1 ? f.ButtonRow.PhraseHover1 : f.ButtonRow.PhraseHover2;
    if (hover || (which != 1 && which != 2))
        return;
    hover = true;
    ShowResourcePicture(which == 1 ? f.imgword1 : f.imgword2, which == 1 ? 518 : 519);
}

void RestorePhraseLabels(MainForm& f)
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

void AnNiuClick(MainForm& f, int k)
{
    if (k < 0 || k > 8)
        return;
    if (k == 2) {
        ContinueClick(f);
        return;
    }
    if (f.Table.ButtonLocked[std::size_t(k)])
        return;
    switch (k) {
    case 3:
        ToggleSettingsWindow(f);
        break;
    case 4:
        HideTable(f);
        break;
    case 5:
        OpenRecordBoard(f);
        break;
    case 6:
        OpenHeroBoard(f);
        break;
    case 7:
        OpenRulesPage(f);
        break;
    case 8:
        ToggleExitWindow(f);
        break;
    default:
        // 0 send and 1 chat window: the chat module answers them.
        break;
    }
}

// Continue (command 16): offset 6 the own seat flag, offset 15 = 1; everything else 0.
void ContinueClick(MainForm& f)
{
    f.ButtonRow.StartLook = false;
    if (f.Table.ButtonLocked[2])
        return;
    platform::ImageControl* button = f.AnNiu(2);
    ShowResourcePicture(button, ButtonRowId(f, 6));
    button->show();
    button->raise();
    f.ButtonRow.ButtonHover[2] = false;

    f.Pump.ContinueCountdown.Clear();
    f.Time_Img->hide();
    f.Number->hide();
    f.Table.ButtonLocked[2] = true;

    if (!f.Table.TableCleared) {
        ClearTableView(f);
        ClearHandsAndQueues(f);
        f.Table.TableCleared = true;
    }
    if (!f.Table.InGame) {
        wire::Packet packet = wire::EncodeContinue(f.Table.Seats[0].SeatFlag);
        QueuePacket(f, packet);
    }
}

void HideTable(MainForm& f)
{
    platform::SetWindowState(&f, platform::WindowState::Minimized);
    for (QWidget* w : {static_cast<QWidget*>(f.Hero), static_cast<QWidget*>(f.Score),
                       static_cast<QWidget*>(f.Talk), static_cast<QWidget*>(f.VosSet)})
        if (w != nullptr)
            w->hide();
}

QString OperatorSite()
{
    QString site = qEnvironmentVariable("TOLVANE_SITE").trimmed();
    if (site.isEmpty())
        site = QStringLiteral("https://www.vexo.example");
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

QString OperatorSiteHost()
{
    const QUrl site(OperatorSite(), QUrl::StrictMode);
    return ValidWebAddress(site) ? site.host() : QString();
}

QString RulesPageUrl()
{
    const QString site = OperatorSite();
    const QUrl url(site + QStringLiteral("/gameinfo/tolva/index.php"), QUrl::StrictMode);
    return ValidWebAddress(url) ? url.toString() : QString();
}

void OpenRulesPage(MainForm& f)
{
    const QString address = RulesPageUrl();
    if (!address.isEmpty() && QDesktopServices::openUrl(QUrl(address)))
        return;
    // No browser here (or no usable site): the user still learns where the rules are.
    const QString lines[] = {
        address.isEmpty() ? QStringLiteral("无法打开规则页面：网站地址无效")
                          : QStringLiteral("无法打开规则页面，请用浏览器访问："),
        address,
    };
    for (int i = 0; i < 2; ++i)
        f.Sysmsg.With(i, [&](platform::ListBoxControl& l) {
            l.Clear();
            l.AddItem(lines[i]);
        });
}
