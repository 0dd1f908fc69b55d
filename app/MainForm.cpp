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
#include "results/HeroWindow.h"
#include "results/InformationWindow.h"
#include "results/ResultsEvents.h"
#include "results/ScoreWindow.h"
#include "table/PumpTimer.h"
#include "table/TableEvents.h"

#include <QCloseEvent>

MainForm::MainForm(QWidget* parent) : ProtocolForm(parent)
{
    Transport.PacketLogEnabled = PacketLogRequested();

    frmExit = new ExitWindow(this);
    frmOtherExit = new OtherExitWindow(this);
    Score = new ScoreWindow(this);
    Hero = new HeroWindow(this);
    Talk = new TalkWindow(this);
    huifu = new PhraseWindow(this);
    Information = new InformationWindow(this);
    VosSet = new SettingsWindow(this);

    ConnectAppEvents(*this);
    ConnectLobbyEvents(*this);
    ConnectPlayEvents(*this);
    ConnectTableEvents(*this);
    ConnectResultsEvents(*this);
    ConnectChatEvents(*this);
    ConnectAudioEvents(*this);
}

MainForm::~MainForm()
{
    // Nothing may reach the handlers while the controls go away.
    StopPump(*this);
    TimerKeepAlive->stop();
    TimerChat->stop();
    Timerformer->stop();
    Winsock1->disconnect();
    Transport.CloseLog();
}

void MainForm::Form_Load()
{
    RunStartup(*this);
}

void MainForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        OnFormResize(*this);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Form_Activate: typing goes to the chat box.
        if (Chat->isVisible() && Chat->isEnabled())
            Chat->setFocus();
    }
}

void MainForm::closeEvent(QCloseEvent* event)
{
    if (!unloaded_) {
        unloaded_ = true;
        OnFormUnload(*this);
    }
    event->accept();
}
