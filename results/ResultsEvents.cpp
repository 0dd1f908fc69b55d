#include "results/ResultsEvents.h"

#include "results/HeroWindow.h"
#include "results/RecordWindows.h"
#include "results/ResultsForm.h"

void ConnectResultsEvents(ResultsForm& f)
{
    ResultsForm* form = &f;
    for (platform::ImageControl* avatar : f.Tou) {
        const int position = avatar->Index();
        QObject::connect(avatar, &platform::ImageControl::MouseMove, form,
                         [form, position] { ShowPlayerInformation(*form, position); });
    }
    QObject::connect(f.Hero, &HeroWindow::HandChosen, form,
                     [form](int index) { OnHeroHandChosen(*form, index); });
    // Leaving the avatars for the table or a bar hides the player information.
    QObject::connect(f.Pic1, &platform::PictureBox::MouseMove, form,
                     [form] { HideInformationWindow(*form); });
    for (platform::ImageControl* bar : {f.imgDilan, f.imgDinglan})
        QObject::connect(bar, &platform::ImageControl::MouseMove, form,
                         [form] { HideInformationWindow(*form); });
    // The 战绩 and 历史 buttons are the button row's: they open the boards through it.
}
