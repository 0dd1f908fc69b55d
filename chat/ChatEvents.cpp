/*
 * Connects the table window's controls, once, to the chat handlers in ChatEntry and the phrase
 * window. Every lambda uses the form as its connection context and reaches ChatParts and
 * AudioParts through raw pointers, so those two must live at least as long as the form. The chat
 * box's key codes are turned into the character codes OnChatKey expects. Keys sent to the form
 * itself pass through the TableChatKeys filter.
 */
#include "chat/Namespace.h"
#include "chat/ChatEvents.h"

#include "chat/ChatEntry.h"
#include "chat/ChatParts.h"
#include "chat/PhraseWindow.h"
#include "chat/Phrases.h"
#include "chat/TalkWindow.h"
#include "table/TableForm.h"

#include <QKeyEvent>

namespace tolvane::chat
{

namespace
{

// Alt then C anywhere on the table (keys the chat box does not take reach the window).
class TableChatKeys : public QObject
{
public:
    // The form is the parent, so the filter is deleted together with it.
    TableChatKeys(ChatParts& chat, TableForm& form) : QObject(&form), chat_(chat), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses are examined; a true result from OnTableChatKey consumes the key, and
        // every other event goes on to the base class.
        if (event->type() == QEvent::KeyPress &&
            OnTableChatKey(chat_, form_, static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    ChatParts& chat_;
    TableForm& form_;
};

} // namespace

void ConnectChatEvents(ChatParts& chat, AudioParts& audio, TableForm& f)
{
    ChatParts* c = &chat;
    AudioParts* a = &audio;
    TableForm* form = &f;
    QObject::connect(f.Chat, &platform::TextBoxControl::KeyDown, form,
                     [c, form](int key, Qt::KeyboardModifiers modifiers) {
                         // Alt+C pressed as a chord in the box is swallowed, so no "c" is typed.
                         if (key == Qt::Key_C && (modifiers & Qt::AltModifier)) {
                             form->Chat->SwallowKey();
                             ShowTalkWindow(*c, *form);
                             return;
                         }
                         // Return and keypad Enter both map to code 13; the key is swallowed so
                         // that the box does not handle it itself.
                         if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                             form->Chat->SwallowKey();
                             OnChatKey(*c, *form, KeyEnterChar);
                         } else if (key == Qt::Key_Backspace) {
                             OnChatKey(*c, *form, KeyBackspaceChar);
                         } else {
                             // Other keys pass 0, which only trims the history.
                             OnChatKey(*c, *form, 0);
                         }
                     });
    QObject::connect(f.Chat, &platform::TextBoxControl::Change, form,
                     [c, form] { OnChatChange(*c, *form); });
    QObject::connect(f.TimerChat, &QTimer::timeout, form, [c, form] { OnChatTimer(*c, *form); });
    for (platform::ImageControl* avatar : f.Tou) {
        // Each avatar's position is read once and captured by value.
        const int position = avatar->Index();
        QObject::connect(avatar, &platform::ImageControl::Click, form,
                         [c, form, position] { OnAvatarClick(*c, *form, position); });
    }
    QObject::connect(f.Lbchat, &platform::LabelControl::Click, form,
                     [c, form] { ToggleTalkWindow(*c, *form); });
    // The button row's send and chat buttons.
    QObject::connect(f.AnNiu(0), &platform::ImageControl::Click, form,
                     [c, form] { SendChatButton(*c, *form); });
    QObject::connect(f.AnNiu(1), &platform::ImageControl::Click, form,
                     [c, form] { ToggleTalkWindow(*c, *form); });
    // The argument, 1 or 2, selects which phrase set TogglePhraseWindow opens.
    QObject::connect(f.imgword1, &platform::ImageControl::Click, form,
                     [c, form] { TogglePhraseWindow(*c, *form, 1); });
    QObject::connect(f.imgword2, &platform::ImageControl::Click, form,
                     [c, form] { TogglePhraseWindow(*c, *form, 2); });

    QObject::connect(chat.Talk->Label1, &platform::LabelControl::Click, form,
                     [c] { c->Talk->hide(); });
    QObject::connect(chat.Talk->Text1, &platform::ListBoxControl::KeyDown, form,
                     [c](int key, Qt::KeyboardModifiers) { OnTalkKey(*c, key); });

    QObject::connect(chat.huifu->List1, &platform::ListBoxControl::DblClick, form,
                     [c, a, form] { OnTextPhraseDoubleClick(*c, *a, *form); });
    QObject::connect(chat.huifu->List2, &platform::ListBoxControl::DblClick, form,
                     [c, a, form] { OnVoicePhraseDoubleClick(*c, *a, *form); });
    QObject::connect(chat.huifu->Label1, &platform::LabelControl::Click, form,
                     [c] { c->huifu->hide(); });

    // A press on the felt closes the chat's windows and takes the keyboard from the chat box, so
    // that the table's keys (Alt then C, F1, Esc) reach the table and type nothing.
    QObject::connect(f.Pic1, &platform::PictureBox::MouseDown, form, [c, form] {
        c->huifu->hide();
        c->Talk->hide();
        form->Pic1->setFocus(Qt::MouseFocusReason);
    });

    // The filter watches only events delivered to the form itself; keys the chat box takes never
    // reach it.
    f.installEventFilter(new TableChatKeys(chat, f));
}

} // namespace tolvane::chat
