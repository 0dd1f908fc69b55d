// The client, put together: the table window and, beside it, what each folder keeps (its records
// and side windows), the launch line and the login; start-up and the window's own events. See
// docs/architecture.md.
#pragma once

#include "app/Namespace.h"
#include "audio/AudioParts.h"
#include "chat/ChatParts.h"
#include "lobby/LobbyParts.h"
#include "platform/TlsTrust.h"
#include "play/PlayParts.h"
#include "protocol/ClientParts.h"
#include "protocol/ReconnectState.h"
#include "results/ResultsParts.h"
#include "table/TableForm.h"
#include "wire/Packet.h"

#include <QObject>
#include <optional>

namespace tolvane::app
{

class MainForm : public QObject
{
    Q_OBJECT
public:
    // Creates the window, its controls, the side windows, the timers (stopped) and the records,
    // and connects the events.
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // Start-up; runs once, after construction.
    void Form_Load();

    // What the message handlers may reach, for the dispatcher.
    ClientParts Parts();

    TableForm Window; // the one window; every control lives on it
    AudioParts Audio;
    ChatParts Chat;
    ResultsParts Results;
    LobbyParts Lobby;
    PlayParts Play;
    ReconnectState Reconnect;
    QString CommandLine; // everything after the program name, as the hall passed it
    // Every connection to the game server in TLS with this trust (the hall's --tls= argument).
    std::optional<platform::TlsTrust> Tls;
    wire::Packet LoginPacket;

private:
    bool unloaded_ = false;
};

} // namespace tolvane::app
