/*
 * Opens, places and fills the record board (Score), the hero board (Hero) and the player
 * information window. Each window has a load step gated by a flag in results.State, so its
 * translucency and fixed pictures are applied only at the first showing; the Show functions run
 * that step before placing and showing. The Open functions toggle: a visible board is hidden,
 * otherwise it is loaded and shown. The information window takes its values from the table's seat
 * profiles and its place from the felt picture Pic1 and the seat position.
 */
#include "results/Namespace.h"
#include "results/RecordWindows.h"

#include "platform/WindowOps.h"
#include "results/HandRecordFile.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/LevelNames.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "table/PictureDisplay.h"
#include "table/SidePlaces.h"
#include "table/TableForm.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolvane::results
{

namespace
{

void MakeTranslucentOnNt5(QWidget* window)
{
    platform::SetOpacityOnNt5(window, 200);
}

void LoadRecordBoard(ResultsParts& results, TableForm& f)
{
    if (results.State.ScoreLoaded)
        return;
    // The flag is set first, so every later opening skips the whole step.
    results.State.ScoreLoaded = true;
    MakeTranslucentOnNt5(results.Score);
    ShowResourcePicture(results.Score->Image1(1), 174); // 关闭
}

void LoadHeroBoard(ResultsParts& results, TableForm& f)
{
    if (results.State.HeroLoaded)
        return;
    results.State.HeroLoaded = true;
    MakeTranslucentOnNt5(results.Hero);
    HeroWindow* hero = results.Hero;
    // Resized before the move, so HistoryPlace works from the final size.
    hero->resize(hero->width(), HistoryPlaceHeight(f, HeroWindow::NaturalHeight));
    hero->move(HistoryPlace(f, hero->size()));
    ShowResourcePicture(results.Hero->Image1(1), 174);
    platform::SetWindowState(results.Hero, platform::WindowState::Normal);
    // The last hands in view, the hand numbers with them: an amount must sit beside its hand,
    // so every list takes the top line the least scrollable of them can reach.
    platform::ListBoxControl* num = results.Hero->Num;
    // Lists with no lines are left out and have no say in the shared top line.
    std::vector<platform::ListBoxControl*> lists{num};
    for (platform::ListBoxControl* g : results.Hero->Grade)
        if (g->ListCount() > 0)
            lists.push_back(g);
    if (num->ListCount() == 0)
        lists.erase(lists.begin());
    int top = -1;
    // Each list is scrolled to its end and reports the top it reached. Example: with 18 visible
    // lines, lists of 25 and 22 lines reach tops 7 and 4, so both take 4 and stay level.
    for (platform::ListBoxControl* l : lists) {
        l->SetTopIndex(l->ListCount() - 1);
        top = top < 0 ? l->TopIndex() : std::min(top, l->TopIndex());
    }
    for (platform::ListBoxControl* l : lists)
        l->SetTopIndex(top);
}

void LoadInformation(ResultsParts& results)
{
    if (results.State.InformationLoaded)
        return;
    results.State.InformationLoaded = true;
    MakeTranslucentOnNt5(results.Information);
    for (platform::LabelControl* label : results.Information->Inf) {
        label->SetFontSize(12);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
    }
}

} // namespace

void ShowRecordBoard(ResultsParts& results, TableForm& f)
{
    LoadRecordBoard(results, f);
    // At its home on every opening, clear of the own hand and the turn buttons: where a drag
    // left it, it stood half off the table the next time.
    ScoreWindow* board = results.Score;
    // Fitted before the move, for the same reason as the hero board's resize.
    board->FitHeight(HistoryPlaceHeight(f, ScoreWindow::NaturalHeight));
    board->move(HistoryPlace(f, board->size()));
    results.Score->show();
}

void ShowHeroBoard(ResultsParts& results, TableForm& f)
{
    LoadHeroBoard(results, f);
    results.Hero->show();
}

void OpenRecordBoard(ResultsParts& results, TableForm& f)
{
    if (results.Score->isVisible()) {
        results.Score->hide();
        return;
    }
    // HandsPlayed as the hand number loads the latest hand's page.
    LoadHandRecord(results, f.Table.HandsPlayed);
    ShowRecordBoard(results, f);
}

void OpenHeroBoard(ResultsParts& results, TableForm& f)
{
    if (results.Hero->isVisible())
        results.Hero->hide();
    else
        ShowHeroBoard(results, f);
}

void OnHeroHandChosen(ResultsParts& results, TableForm& f, int index)
{
    LoadHandRecord(results, index + 1);
    ShowRecordBoard(results, f);
}

void ShowPlayerInformation(ResultsParts& results, TableForm& f, int position)
{
    // A visible window is left alone, so repeated mouse moves over an avatar neither refill nor
    // move it; a profile with no nickname shows nothing.
    if (position < 0 || position >= SeatCount || results.Information->isVisible())
        return;
    const SeatProfile& who = f.Table.Profiles[std::size_t(position)];
    if (who.Nickname.isEmpty())
        return;
    LoadInformation(results);
    // Same order as the window's nine captions; a Sex of 0 shows 女 and any other value 男.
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
        results.Information->Inf.With(i, [&](platform::LabelControl& label) {
            label.SetCaption(values[i]);
            // Sized to its text so that longer values are not clipped.
            label.adjustSize();
        });

    const int originX = f.Pic1->x() + f.x();
    const int originY = f.Pic1->y() + f.y();
    int left = originX;
    int top;
    // Position 0 sits at the felt's left edge, 0.42 of the form height down, or 0.3 when the
    // layout is scaled below 1. Positions 1..3 spread across thirds of the width at 0.11 of the
    // height: for a width of 900 they sit at 0, 300 and 600, since the multiplication comes before
    // the integer division.
    if (position == 0) {
        const double share = f.LayoutScaleX < 1.0 ? 0.3 : 0.42;
        top = originY + int(std::lround(share * f.height()));
    } else {
        left = originX + int(std::lround(double(f.width()))) * (position - 1) / 3;
        top = originY + int(std::lround(0.11 * f.height()));
    }
    results.Information->move(left, top);
    results.Information->show();
}

void HideInformationWindow(ResultsParts& results)
{
    // The null check lets this run before the window exists.
    if (results.Information != nullptr && results.Information->isVisible())
        results.Information->hide();
}

void ShowPlayerOnBoards(ResultsParts& results, int position, const QString& nickname,
                        int avatarPicture)
{
    // The same position index picks the name label and the avatar on both boards.
    for (auto [names, avatars] : {std::pair{&results.Score->ID, &results.Score->Tou},
                                  std::pair{&results.Hero->ID, &results.Hero->Tou}}) {
        names->With(position, [&](platform::LabelControl& l) { l.SetCaption(nickname); });
        // A position with no avatar control gets no picture.
        if (platform::ImageControl* avatar = (*avatars)(position))
            ShowResourcePicture(avatar, avatarPicture);
    }
}

} // namespace tolvane::results
