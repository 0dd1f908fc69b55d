/*
 * Wires the table window's controls to the lobby handlers and keeps the title-bar buttons'
 * pictures in step with the mouse. ImgClose and ImgMin are arrays whose element 0 is the visible
 * button, while elements 1 to 3 hold its normal, hover and pressed pictures. TitleBarNormal
 * records whether the normal pictures are showing, so each change of state swaps the pictures only
 * once.
 */
#include "lobby/Namespace.h"
#include "lobby/LobbyEvents.h"

#include "chat/ChatParts.h"
#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "lobby/ButtonRowClicks.h"
#include "lobby/ExitWindow.h"
#include "lobby/Leaving.h"
#include "lobby/LobbyParts.h"
#include "lobby/OtherExitWindow.h"
#include "lobby/TableUseWatch.h"
#include "platform/WindowOps.h"
#include "table/TableForm.h"

#include <QWindow>

namespace tolvane::lobby
{

namespace
{

using platform::ImageControl;

enum TitleBarPicture { Normal = 1, Hover = 2, Pressed = 3 };

void ShowTitlePicture(TableForm::ImageArray& button, int element)
{
    // A missing picture element leaves the button as it is.
    if (ImageControl* source = button(element))
        button(0)->SetPicture(source->Picture());
}

void HoverOver(TableForm& f, TableForm::ImageArray& button)
{
    // Only the first move after leaving the buttons swaps the picture; later moves do nothing
    // until LeaveTitleButtons sets the flag again.
    if (!f.TitleBarNormal)
        return;
    ShowTitlePicture(button, Hover);
    f.TitleBarNormal = false;
}

void LeaveTitleButtons(TableForm& f)
{
    if (f.TitleBarNormal)
        return;
    ShowTitlePicture(f.ImgClose, Normal);
    ShowTitlePicture(f.ImgMin, Normal);
    f.TitleBarNormal = true;
}

void ConnectTitleButton(TableForm& f, TableForm::ImageArray& button)
{
    ImageControl* b = button(0);
    // The lambdas hold button by reference; it is a member of f, which also owns the connections.
    QObject::connect(b, &ImageControl::MouseDown, &f,
                     [&button] { ShowTitlePicture(button, Pressed); });
    QObject::connect(b, &ImageControl::MouseUp, &f, [&button] { ShowTitlePicture(button, Hover); });
    QObject::connect(b, &ImageControl::MouseMove, &f, [&f, &button] { HoverOver(f, button); });
}

// The borderless window is dragged by its caption strip.
void StartDrag(ChatParts& chat, TableForm& f, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    chat.Talk->hide();
    chat.huifu->hide();
    f.LbMove->setCursor(Qt::SizeAllCursor);
    // startSystemMove hands the drag to the window system, so no further mouse handling is needed
    // here.
    if (QWindow* window = f.windowHandle())
        window->startSystemMove();
}

} // namespace

void ConnectLobbyEvents(LobbyParts& lobby, ResultsParts& results, ChatParts& chat,
                        AudioParts& audio, TableForm& f)
{
    // Each lambda captures these pointers, so lobby, results, chat and audio must outlive form,
    // whose destruction drops the connections.
    LobbyParts* l = &lobby;
    ResultsParts* r = &results;
    ChatParts* c = &chat;
    AudioParts* a = &audio;
    TableForm* form = &f;
    new TableUseWatch(lobby, f);
    QObject::connect(lobby.frmExit->pbCloseMe, &ImageControl::Click, form,
                     [l, r, c, form] { LeaveTable(*l, *r, *c, *form); });
    QObject::connect(lobby.frmExit->pbCancel, &ImageControl::Click, form,
                     [l] { l->frmExit->close(); });
    // Both buttons of the notice acknowledge it the same way.
    QObject::connect(lobby.frmOtherExit->imgOK, &ImageControl::Click, form,
                     [l, r, c, form] { AcknowledgeOtherExit(*l, *r, *c, *form); });
    QObject::connect(lobby.frmOtherExit->imgCancel, &ImageControl::Click, form,
                     [l, r, c, form] { AcknowledgeOtherExit(*l, *r, *c, *form); });
    ConnectTitleButton(f, f.ImgClose);
    ConnectTitleButton(f, f.ImgMin);
    // Nine buttons, the range AnNiuClick accepts; clicks on 0 and 1 reach it and do nothing there.
    for (int k = 0; k <= 8; ++k)
        QObject::connect(f.AnNiu(k), &ImageControl::Click, form,
                         [l, r, c, a, form, k] { AnNiuClick(*l, *r, *c, *a, *form, k); });
    // The close button asks for confirmation instead of closing.
    QObject::connect(f.ImgClose(0), &ImageControl::Click, form,
                     [l, form] { ToggleExitWindow(*l, *form); });
    QObject::connect(f.ImgMin(0), &ImageControl::Click, form,
                     [form] { platform::SetWindowState(form, platform::WindowState::Minimized); });
    // A move over the form or the caption strip means the mouse has left the title buttons.
    QObject::connect(form, &TableForm::MouseMove, form, [form] { LeaveTitleButtons(*form); });
    QObject::connect(f.LbMove, &platform::LabelControl::MouseMove, form,
                     [form] { LeaveTitleButtons(*form); });
    QObject::connect(f.LbMove, &platform::LabelControl::MouseDown, form,
                     [c, form](Qt::MouseButton button) { StartDrag(*c, *form, button); });
}

} // namespace tolvane::lobby
