#include "play/PlayEvents.h"

#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "play/HandSelection.h"
#include "play/IllegalPlayWindow.h"
#include "play/PlayActions.h"
#include "play/PlayForm.h"
#include "play/TableKeyFilter.h"
#include "play/TurnButtons.h"
#include "results/HeroWindow.h"
#include "results/ScoreWindow.h"

namespace
{

int ButtonNumber(Qt::MouseButton button)
{
    return button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 0;
}

} // namespace

void ConnectPlayEvents(PlayForm& f)
{
    f.ChuPai = new IllegalPlayWindow(f.Pic1);
    f.installEventFilter(new TableKeyFilter(f));

    f.cardImage0.ForEach([&f](platform::ImageControl& c) {
        const int index = c.Index();
        QObject::connect(&c, &platform::ImageControl::MouseDown, &f,
                         [&f, index](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
                             OnCardMouseDown(f, index, ButtonNumber(button));
                         });
    });
    f.Operation.ForEach([&f](platform::ImageControl& c) {
        const int index = c.Index();
        QObject::connect(&c, &platform::ImageControl::Click, &f,
                         [&f, index] { OnOperationClick(f, index); });
    });
    QObject::connect(f.Pic1, &platform::PictureBox::MouseDown, &f,
                     [&f](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
                         TableState& t = f.Table;
                         if (button == Qt::RightButton && t.PlayEnabled && t.PlayPending &&
                             t.SeatedActive) {
                             t.TimeoutCount = 0;
                             SubmitPlay(f);
                         }
                         f.huifu->hide();
                         f.Talk->hide();
                         f.Score->hide();
                         f.Hero->hide();
                         // A click on the felt takes the keyboard from the chat box, so that the
                         // table's keys (Alt then C, F1, Esc) reach the table and type nothing.
                         f.Pic1->setFocus(Qt::MouseFocusReason);
                     });
    QObject::connect(f.Pic2, &platform::PictureBox::MouseDown, &f,
                     [&f](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint) {
                         if (button == Qt::RightButton && f.Table.PlayEnabled &&
                             f.Table.PlayPending)
                             SubmitPlay(f);
                     });
    QObject::connect(f.Timerformer, &QTimer::timeout, &f, [&f] { EndPreviousTrickView(f); });
}
