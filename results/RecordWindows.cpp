#include "results/RecordWindows.h"

#include "platform/WindowOps.h"
#include "results/HandRecordFile.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/LevelNames.h"
#include "results/ResultsForm.h"
#include "results/ScoreWindow.h"
#include "table/PictureDisplay.h"

#include <QSysInfo>
#include <cmath>

namespace
{

// The side windows were made see-through only on NT 5 (2000, XP); elsewhere they stay opaque.
void MakeTranslucentOnNt5(QWidget* window)
{
    if (QSysInfo::kernelType() == QLatin1String("winnt") &&
        QSysInfo::kernelVersion().startsWith(QLatin1String("5.")))
        platform::SetOpacity(window, 200);
}

void CentreOverTable(ResultsForm& f, QWidget* window)
{
    window->move(f.x() + (f.width() - window->width()) / 2,
                 f.y() + (f.height() - window->height()) / 2);
}

void LoadRecordBoard(ResultsForm& f)
{
    if (f.Results.ScoreLoaded)
        return;
    f.Results.ScoreLoaded = true;
    MakeTranslucentOnNt5(f.Score);
    CentreOverTable(f, f.Score);
    ShowResourcePicture(f.Score->Image1(1), 174); // 关闭
}

void LoadHeroBoard(ResultsForm& f)
{
    if (f.Results.HeroLoaded)
        return;
    f.Results.HeroLoaded = true;
    MakeTranslucentOnNt5(f.Hero);
    CentreOverTable(f, f.Hero);
    ShowResourcePicture(f.Hero->Image1(1), 174);
    platform::SetWindowState(f.Hero, platform::WindowState::Normal);
    for (platform::ListBoxControl* g : f.Hero->Grade)
        if (g->ListCount() > 0)
            g->SetTopIndex(g->ListCount() - 1);
}

void LoadInformation(ResultsForm& f)
{
    if (f.Results.InformationLoaded)
        return;
    f.Results.InformationLoaded = true;
    MakeTranslucentOnNt5(f.Information);
    for (platform::LabelControl* label : f.Information->Inf) {
        label->SetFontSize(12);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
    }
}

} // namespace

void ShowRecordBoard(ResultsForm& f)
{
    LoadRecordBoard(f);
    f.Score->show();
}

void ShowHeroBoard(ResultsForm& f)
{
    LoadHeroBoard(f);
    f.Hero->show();
}

void OpenRecordBoard(ResultsForm& f)
{
    if (f.Score->isVisible()) {
        f.Score->hide();
        return;
    }
    LoadHandRecord(f, f.Table.HandsPlayed);
    ShowRecordBoard(f);
}

void OpenHeroBoard(ResultsForm& f)
{
    if (f.Hero->isVisible())
        f.Hero->hide();
    else
        ShowHeroBoard(f);
}

void OnHeroHandChosen(ResultsForm& f, int index)
{
    LoadHandRecord(f, index + 1);
    ShowRecordBoard(f);
}

void ShowPlayerInformation(ResultsForm& f, int position)
{
    if (position < 0 || position >= SeatCount || f.Information->isVisible())
        return;
    const PlayerProfile& who = f.Table.Profiles[std::size_t(position)];
    if (who.Nickname.isEmpty())
        return;
    LoadInformation(f);
    const QString values[] = {who.Nickname,
                              who.Sex != 0 ? QStringLiteral("男") : QStringLiteral("女"),
                              who.Region,
                              CountText(who.ScorePoints),
                              CountText(who.Credit),
                              QString::number(who.Logins),
                              QString::number(who.Drops),
                              QString::number(who.Wins),
                              QString::number(who.Losses)};
    for (int i = 0; i < 9; ++i)
        f.Information->Inf.With(i, [&](platform::LabelControl& label) {
            label.SetCaption(values[i]);
            label.adjustSize();
        });

    const int originX = f.Pic1->x() + f.x();
    const int originY = f.Pic1->y() + f.y();
    int left = originX;
    int top;
    if (position == 0) {
        const double share = f.LayoutScaleX < 1.0 ? 0.3 : 0.42;
        top = originY + int(std::lround(share * f.height()));
    } else {
        left = originX + int(std::lround(double(f.width()))) * (position - 1) / 3;
        top = originY + int(std::lround(0.11 * f.height()));
    }
    f.Information->move(left, top);
    f.Information->show();
}

void HideInformationWindow(ResultsForm& f)
{
    if (f.Information != nullptr && f.Information->isVisible())
        f.Information->hide();
}
