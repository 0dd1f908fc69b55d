#include "lobby/LobbyEvents.h"

#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "lobby/ButtonRowClicks.h"
#include "lobby/ExitWindow.h"
#include "lobby/Leaving.h"
#include "lobby/LobbyForm.h"
#include "lobby/OtherExitWindow.h"
#include "lobby/TableUseWatch.h"
#include "platform/WindowOps.h"

#include <QWindow>

namespace
{

using platform::ImageControl;

enum TitleBarPicture { Normal = 1, Hover = 2, Pressed = 3 };

void ShowTitlePicture(LobbyForm::ImageArray& button, int element)
{
    if (ImageControl* source = button(element))
        button(0)->SetPicture(source->Picture());
}

void HoverOver(LobbyForm& f, LobbyForm::ImageArray& button)
{
    if (!f.TitleBarNormal)
        return;
    ShowTitlePicture(button, Hover);
    f.TitleBarNormal = false;
}

void LeaveTitleButtons(LobbyForm& f)
{
    if (f.TitleBarNormal)
        return;
    ShowTitlePicture(f.ImgClose, Normal);
    ShowTitlePicture(f.ImgMin, Normal);
    f.TitleBarNormal = true;
}

void ConnectTitleButton(LobbyForm& f, LobbyForm::ImageArray& button)
{
    ImageControl* b = button(0);
    QObject::connect(b, &ImageControl::MouseDown, &f,
                     [&button] { ShowTitlePicture(button, Pressed); });
    QObject::connect(b, &ImageControl::MouseUp, &f, [&button] { ShowTitlePicture(button, Hover); });
    QObject::connect(b, &ImageControl::MouseMove, &f, [&f, &button] { HoverOver(f, button); });
}

// The borderless window is dragged by its caption strip.
void StartDrag(LobbyForm& f, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    f.Talk->hide();
    f.huifu->hide();
    f.LbMove->setCursor(Qt::SizeAllCursor);
    if (QWindow* window = f.windowHandle())
        window->startSystemMove();
}

} // namespace

void ConnectLobbyEvents(LobbyForm& f)
{
    new TableUseWatch(f);
    QObject::connect(f.frmExit->pbCloseMe, &ImageControl::Click, &f, [&f] { LeaveTable(f); });
    QObject::connect(f.frmExit->pbCancel, &ImageControl::Click, &f, [&f] { f.frmExit->close(); });
    QObject::connect(f.frmOtherExit->imgOK, &ImageControl::Click, &f,
                     [&f] { AcknowledgeOtherExit(f); });
    QObject::connect(f.frmOtherExit->imgCancel, &ImageControl::Click, &f,
                     [&f] { AcknowledgeOtherExit(f); });

    ConnectTitleButton(f, f.ImgClose);
    ConnectTitleButton(f, f.ImgMin);
    for (int k = 0; k <= 8; ++k)
        QObject::connect(f.AnNiu(k), &ImageControl::Click, &f, [&f, k] { AnNiuClick(f, k); });
    QObject::connect(f.ImgClose(0), &ImageControl::Click, &f, [&f] { ToggleExitWindow(f); });
    QObject::connect(f.ImgMin(0), &ImageControl::Click, &f,
                     [&f] { platform::SetWindowState(&f, platform::WindowState::Minimized); });
    QObject::connect(&f, &LobbyForm::MouseMove, &f, [&f] { LeaveTitleButtons(f); });
    QObject::connect(f.LbMove, &platform::LabelControl::MouseMove, &f,
                     [&f] { LeaveTitleButtons(f); });
    QObject::connect(f.LbMove, &platform::LabelControl::MouseDown, &f,
                     [&f](Qt::MouseButton button) { StartDrag(f, button); });
}
