/*
 * Wires the table window's controls to the play handlers. It creates the illegal-play notice over
 * Pic1, installs a key filter on the form and creates the hand's key handler. It then connects
 * each hand card's mouse-down, each turn button's click, right clicks on Pic1 and Pic2, and the
 * previous-trick timer. Every connection uses the form as its context object, so it ends with the
 * form. The key filter is returned so the caller can connect to its intents.
 */
#include "play/Namespace.h"
#include "play/PlayEvents.h"

#include "audio/AudioParts.h"
#include "play/HandKeys.h"
#include "play/HandSelection.h"
#include "play/IllegalPlayWindow.h"
#include "play/PlayActions.h"
#include "play/PlayParts.h"
#include "play/TableKeyFilter.h"
#include "play/TurnButtons.h"
#include "table/TableForm.h"

namespace tolvane::play
{

namespace
{

// Maps Qt's buttons to the numbers OnCardMouseDown takes: left 1, right 2, any other button 0.
int ButtonNumber(Qt::MouseButton button)
{
    return button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 0;
}

} // namespace

TableKeyFilter* ConnectPlayEvents(PlayParts& play, AudioParts& audio, TableForm& f)
{
    // The lambdas capture these plain addresses, so play, audio and the form must stay alive as
    // long as the connections do.
    PlayParts* pl = &play;
    AudioParts* a = &audio;
    TableForm* form = &f;
    play.ChuPai = new IllegalPlayWindow(f.Pic1);
    auto* keys = new TableKeyFilter(play, f);
    f.installEventFilter(keys);
    new HandKeys(play, audio, f);

    // Each element's index is read once and captured, so its handler knows which card was pressed
    // without asking the sender.
    f.cardImage0.ForEach([pl, a, form](platform::ImageControl& c) {
        const int index = c.Index();
        QObject::connect(
            &c, &platform::ImageControl::MouseDown, form,
            [pl, a, form, index](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
                OnCardMouseDown(*pl, *a, *form, index, ButtonNumber(button));
            });
    });
    f.Operation.ForEach([pl, a, form](platform::ImageControl& c) {
        const int index = c.Index();
        QObject::connect(&c, &platform::ImageControl::Click, form,
                         [pl, a, form, index] { OnOperationClick(*pl, *a, *form, index); });
    });
    // A right click on Pic1 plays the raised cards like the play button. It does so only while
    // playing is enabled, a play is awaited and the user is seated active, and it resets the
    // timeout count.
    QObject::connect(f.Pic1, &platform::PictureBox::MouseDown, form,
                     [pl, form](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
                         TableState& t = form->Table;
                         if (button == Qt::RightButton && t.PlayEnabled && t.PlayPending &&
                             t.SeatedActive) {
                             t.TimeoutCount = 0;
                             SubmitPlay(*pl, *form);
                         }
                     });
    // Pic2 takes the same right-click play, but without the seated check and without resetting the
    // timeout count.
    QObject::connect(f.Pic2, &platform::PictureBox::MouseDown, form,
                     [pl, form](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
                         if (button == Qt::RightButton && form->Table.PlayEnabled &&
                             form->Table.PlayPending)
                             SubmitPlay(*pl, *form);
                     });
    // When the previous-trick timer fires, the current trick's cards come back.
    QObject::connect(f.Timerformer, &QTimer::timeout, form,
                     [form] { EndPreviousTrickView(*form); });
    return keys;
}

} // namespace tolvane::play
