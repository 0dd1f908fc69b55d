/*
 * Loads, opens and sends the ready-made phrases of the phrase window. LoadPhraseWindow fills both
 * lists once, on the first open by TogglePhraseWindow. A double click in either list passes its
 * text to SendPhrase, and for a voice phrase also the number stored on the item. SendPhrase
 * composes the chat message and adds the whisper prefix while the chat box holds it. It also plays
 * a spoken phrase here.
 */
#include "chat/Namespace.h"
#include "chat/Phrases.h"

#include "audio/AudioParts.h"
#include "chat/ChatEntry.h"
#include "chat/ChatParts.h"
#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "chat/VoicePhrases.h"
#include "platform/ProgramDir.h"
#include "platform/WindowOps.h"
#include "table/SidePlaces.h"
#include "table/TableForm.h"
#include "util/classIniFile.h"
#include "wire/ClientMessages.h"

#include <QFileInfo>
#include <QListWidgetItem>
#include <cmath>

namespace tolvane::chat
{

QStringList ReadChatPhrases(const QString& path)
{
    QStringList phrases;
    if (!QFileInfo::exists(path))
        return phrases;
    classIniFile ini;
    ini.INIFileName(path);
    bool number = false;
    const int count = ini.GetIniKey(QStringLiteral("chat"), QStringLiteral("num")).toInt(&number);
    if (!number)
        return phrases;
    // A negative num reads nothing, and a larger one stops at MaxChatPhrases: num 500 reads keys 1
    // to 200.
    for (int i = 1; i <= qMin(count, MaxChatPhrases); ++i)
        phrases << ini.GetIniKey(QStringLiteral("chat"), QString::number(i));
    return phrases;
}

void LoadPhraseWindow(ChatParts& chat)
{
    if (chat.State.PhrasesLoaded)
        return;
    // The flag is set before loading, so a second call never adds the phrases twice.
    chat.State.PhrasesLoaded = true;
    PhraseWindow& w = *chat.huifu;
    platform::SetOpacityOnNt5(&w, 200);
    for (const QString& phrase : ReadChatPhrases(platform::DataPath(QStringLiteral("\\chat.txt"))))
        w.List1->AddItem(phrase);
    for (const VoicePhrase& phrase : VoicePhrases) {
        // Giving List2 as the parent adds the item to that list; the Qt::UserRole number stored
        // here is what OnVoicePhraseDoubleClick sends.
        auto* item = new QListWidgetItem(phrase.Text.toString(), w.List2);
        item->setData(Qt::UserRole, phrase.Number);
    }
}

void TogglePhraseWindow(ChatParts& chat, TableForm& f, int which)
{
    if (which != 1 && which != 2)
        return;
    PhraseWindow& w = *chat.huifu;
    platform::ListBoxControl* wanted = which == 1 ? w.List1 : w.List2;
    platform::ListBoxControl* other = which == 1 ? w.List2 : w.List1;
    // The chat history window is hidden on every valid toggle, even one that then closes the
    // phrase window.
    if (chat.Talk->isVisible())
        chat.Talk->hide();
    // When the window is already open, asking for the list it shows closes it; asking for the
    // other list swaps it in without moving the window or loading again.
    if (w.isVisible()) {
        if (!wanted->isHidden()) {
            w.hide();
        } else {
            other->hide();
            wanted->show();
            w.setWindowTitle(which == 1 ? QStringLiteral("快捷短语") : QStringLiteral("语音短语"));
        }
        return;
    }
    LoadPhraseWindow(chat);
    // The width follows the table's chat place first, then the position is taken from the resized
    // size.
    w.resize(ChatPlaceWidth(f, w.width()), w.height());
    other->hide();
    wanted->show();
    w.setWindowTitle(which == 1 ? QStringLiteral("快捷短语") : QStringLiteral("语音短语"));
    platform::SetTopmost(&w, true);
    w.move(ChatPlace(f, w.size()));
    w.show();
    w.raise();
}

void SendPhrase(ChatParts& chat, AudioParts& audio, TableForm& f, const QString& text,
                int voiceNumber)
{
    // A blank line of chat.txt sends nothing and leaves what the user was typing (and a whisper
    // prefix) in the box: an empty line would reach every player as the nickname alone.
    if (f.Table.SpectatorMode || text.isEmpty())
        return;
    wire::Chat message = NewChatMessage(f);
    // The voice letter goes with any positive number. Only numbers 1 to 7 also set the voice flag
    // and the number, which make other clients speak the phrase.
    if (voiceNumber > 0)
        message.voiceLetter = VoiceLetter;
    const bool spoken = voiceNumber > 0 && voiceNumber < FirstPlainPhrase;
    if (spoken) {
        message.voice = 1;
        message.voiceNumber = std::uint8_t(voiceNumber);
    }
    // With the whisper prefix in the chat box the phrase goes to the whisper's target.
    const QString& prefix = chat.State.WhisperPrefix;
    // The prefix only counts while the user's typing still contains it.
    const bool whisper = !prefix.isEmpty() && f.Chat->Text().contains(prefix);
    ComposeChat(chat, f, message, whisper ? prefix + text : text);
    // The phrase is played here because DecideChatMessage leaves out the voice of the user's own
    // seat.
    if (spoken) {
        const QString path =
            VoiceFileName(audio.Sound.VoiceFolder, f.Table.Profiles[0], VoiceLetter, voiceNumber);
        if (!path.isEmpty()) {
            audio.Sound.PlaySound(path, false);
            audio.Sound.SetSoundVolume(3000);
        }
    }
}

void OnTextPhraseDoubleClick(ChatParts& chat, AudioParts& audio, TableForm& f)
{
    const platform::ListBoxControl* list = chat.huifu->List1;
    if (list->ListIndex() < 0)
        return;
    SendPhrase(chat, audio, f, list->List(list->ListIndex()));
    // The window closes even when nothing was sent, for example for a spectator or a blank phrase.
    chat.huifu->hide();
}

void OnVoicePhraseDoubleClick(ChatParts& chat, AudioParts& audio, TableForm& f)
{
    const platform::ListBoxControl* list = chat.huifu->List2;
    const QListWidgetItem* item = list->currentItem();
    if (item == nullptr)
        return;
    SendPhrase(chat, audio, f, item->text(), item->data(Qt::UserRole).toInt());
    chat.huifu->hide();
}

} // namespace tolvane::chat
