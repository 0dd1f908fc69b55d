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
    if (platform::ImageControl* record = f.AnNiu(5))
        QObject::connect(record, &platform::ImageControl::Click, form,
                         [form] { OpenRecordBoard(*form); });
    if (platform::ImageControl* hero = f.AnNiu(6))
        QObject::connect(hero, &platform::ImageControl::Click, form,
                         [form] { OpenHeroBoard(*form); });
}
