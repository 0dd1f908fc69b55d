#include "app/EventWiring.h"
#include "app/MainForm.h"
#include "results/HeroWindow.h"
#include "results/RecordWindows.h"

void ConnectResultsEvents(MainForm& f)
{
    MainForm* form = &f;
    for (platform::ImageControl* avatar : f.Tou) {
        const int position = avatar->Index();
        QObject::connect(avatar, &platform::ImageControl::MouseMove, form,
                         [form, position] { ShowPlayerInformation(*form, position); });
    }
    QObject::connect(f.Hero, &HeroWindow::HandChosen, form,
                     [form](int index) { OnHeroHandChosen(*form, index); });
    // The 战绩 and 历史 buttons are the button row's: they open the boards through it.
}
