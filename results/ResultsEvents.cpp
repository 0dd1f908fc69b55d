#include "results/Namespace.h"
#include "results/ResultsEvents.h"

#include "results/HandReplays.h"
#include "results/HeroWindow.h"
#include "results/RecordWindows.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "table/TableForm.h"

namespace tolvane::results
{

void ConnectResultsEvents(ResultsParts& results, TableForm& f)
{
    ResultsParts* r = &results;
    TableForm* form = &f;
    for (platform::ImageControl* avatar : f.Tou) {
        const int position = avatar->Index();
        QObject::connect(avatar, &platform::ImageControl::MouseMove, form,
                         [r, form, position] { ShowPlayerInformation(*r, *form, position); });
    }
    QObject::connect(results.Hero, &HeroWindow::HandChosen, form,
                     [r, form](int index) { OnHeroHandChosen(*r, *form, index); });
    // 回放: the hand in a replay window of its own; the board says when it cannot.
    QObject::connect(results.Hero, &HeroWindow::ReplayChosen, form, [r](int index) {
        r->Hero->Replay->SetCaption(ReplayChosenHand(*r, index) ? QStringLiteral("回放所选一局")
                                                                : QStringLiteral("此局无法回放"));
    });
    // Leaving the avatars for the table or a bar hides the player information.
    QObject::connect(f.Pic1, &platform::PictureBox::MouseMove, form,
                     [r] { HideInformationWindow(*r); });
    for (platform::ImageControl* bar : {f.imgDilan, f.imgDinglan})
        QObject::connect(bar, &platform::ImageControl::MouseMove, form,
                         [r] { HideInformationWindow(*r); });
    // A press on the felt closes the record boards.
    QObject::connect(f.Pic1, &platform::PictureBox::MouseDown, form, [r] {
        r->Score->hide();
        r->Hero->hide();
    });
    // The 战绩 and 历史 buttons are the button row's: they open the boards through it.
}

} // namespace tolvane::results
