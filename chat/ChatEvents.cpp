#include "chat/ChatEvents.h"

#include "chat/ChatEntry.h"
#include "chat/ChatForm.h"
#include "chat/PhraseWindow.h"
#include "chat/Phrases.h"
#include "chat/TalkWindow.h"

#include <QKeyEvent>

namespace
{

// Alt then C anywhere on the table (keys the chat box does not take reach the window).
class TableChatKeys : public QObject
{
public:
    explicit TableChatKeys(ChatForm& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            OnTableChatKey(form_, static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    ChatForm& form_;
};

} // namespace

void ConnectChatEvents(ChatForm& f)
{
    ChatForm* form = &f;
    QObject::connect(f.Chat, &platform::TextBoxControl::KeyDown, form,
                     [form](int key, Qt::KeyboardModifiers modifiers) {
                         if (key == Qt::Key_C && (modifiers & Qt::AltModifier)) {
                             form->Chat->SwallowKey();
                             ShowTalkWindow(*form);
                             return;
                         }
                         if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                             form->Chat->SwallowKey();
                             OnChatKey(*form, KeyEnterChar);
                         } else if (key == Qt::Key_Backspace) {
                             OnChatKey(*form, KeyBackspaceChar);
                         } else {
                             OnChatKey(*form, 0);
                         }
                     });
    QObject::connect(f.Chat, &platform::TextBoxControl::Change, form,
                     [form] { OnChatChange(*form); });
    QObject::connect(f.TimerChat, &QTimer::timeout, form, [form] { OnChatTimer(*form); });
    for (platform::ImageControl* avatar : f.Tou) {
        const int position = avatar->Index();
        QObject::connect(avatar, &platform::ImageControl::Click, form,
                         [form, position] { OnAvatarClick(*form, position); });
    }
    QObject::connect(f.Lbchat, &platform::LabelControl::Click, form,
                     [form] { ToggleTalkWindow(*form); });
    // The button row's send and chat buttons.
    QObject::connect(f.AnNiu(0), &platform::ImageControl::Click, form,
                     [form] { SendChatButton(*form); });
    QObject::connect(f.AnNiu(1), &platform::ImageControl::Click, form,
                     [form] { ToggleTalkWindow(*form); });
    QObject::connect(f.imgword1, &platform::ImageControl::Click, form,
                     [form] { TogglePhraseWindow(*form, 1); });
    QObject::connect(f.imgword2, &platform::ImageControl::Click, form,
                     [form] { TogglePhraseWindow(*form, 2); });

    QObject::connect(f.Talk->Label1, &platform::LabelControl::Click, form,
                     [form] { form->Talk->hide(); });
    QObject::connect(f.Talk->Text1, &platform::ListBoxControl::KeyDown, form,
                     [form](int key, Qt::KeyboardModifiers) { OnTalkKey(*form, key); });

    QObject::connect(f.huifu->List1, &platform::ListBoxControl::DblClick, form,
                     [form] { OnTextPhraseDoubleClick(*form); });
    QObject::connect(f.huifu->List2, &platform::ListBoxControl::DblClick, form,
                     [form] { OnVoicePhraseDoubleClick(*form); });
    QObject::connect(f.huifu->Label1, &platform::LabelControl::Click, form,
                     [form] { form->huifu->hide(); });

    f.installEventFilter(new TableChatKeys(f));
}
