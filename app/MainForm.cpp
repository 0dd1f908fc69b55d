#include "app/Namespace.h"
#include "app/MainForm.h"

#include "app/EventWiring.h"
#include "app/Startup.h"
#include "audio/AudioEvents.h"
#include "audio/SettingsWindow.h"
#include "chat/ChatEvents.h"
#include "chat/PhraseWindow.h"
#include "chat/TalkWindow.h"
#include "lobby/ExitWindow.h"
#include "lobby/LobbyEvents.h"
#include "lobby/LobbyLink.h"
#include "lobby/OtherExitWindow.h"
#include "net/PacketLog.h"
#include "play/PlayEvents.h"
#include "play/TableKeyFilter.h"
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/ResultsEvents.h"
#include "results/ScoreWindow.h"
#include "table/PumpTimer.h"
#include "table/TableEvents.h"

namespace tolvane::app
{

MainForm::MainForm(QWidget* parent) : Window(parent)
{
    Window.Transport.PacketLogEnabled = PacketLogRequested();

    // Each of these windows is a tool window or a dialog of the table: a window manager keeps it
    // above the table (WM_TRANSIENT_FOR on X11), where a click on the table would otherwise
    // bury it.
    Lobby.frmExit = new ExitWindow(&Window);
    Lobby.frmOtherExit = new OtherExitWindow(&Window);
    Results.Score = new ScoreWindow(&Window);
    Results.Hero = new HeroWindow(&Window);
    Chat.Talk = new TalkWindow(&Window);
    Chat.huifu = new PhraseWindow(&Window);
    Results.Information = new InformationWindow(&Window);
    Audio.VosSet = new SettingsWindow(&Window);

    ConnectAppEvents(*this);
    ConnectLobbyEvents(Lobby, Results, Chat, Audio, Window);
    connect(ConnectPlayEvents(Play, Audio, Window), &TableKeyFilter::KeyIntent, this,
            [this](TableKeyIntent intent) { CarryOutTableKey(*this, intent); });
    ConnectTableEvents(Window);
    ConnectResultsEvents(Results, Window);
    ConnectChatEvents(Chat, Audio, Window);
    ConnectAudioEvents(Audio, Window);

    // The window's own events.
    connect(&Window, &TableForm::WindowStateChanged, this, [this] { OnFormResize(Lobby, Window); });
    connect(&Window, &TableForm::Activated, this, [this] {
        // Form_Activate: typing goes to the chat box.
        if (Window.Chat->isVisible() && Window.Chat->isEnabled())
            Window.Chat->setFocus();
    });
    connect(&Window, &TableForm::Closing, this, [this] {
        if (!unloaded_) {
            unloaded_ = true;
            OnFormUnload(Lobby, Audio, Window);
        }
    });
}

MainForm::~MainForm()
{
    // Nothing may reach the handlers while the controls go away.
    StopPump(Window);
    Window.TimerKeepAlive->stop();
    Window.TimerChat->stop();
    Window.Timerformer->stop();
    Window.Winsock1->disconnect();
    Window.Transport.CloseLog();
    Window.disconnect(this);
}

void MainForm::Form_Load()
{
    RunStartup(*this);
}

ClientParts MainForm::Parts()
{
    return {Window, Audio, Chat, Results, Lobby, Play, Reconnect};
}

} // namespace tolvane::app
