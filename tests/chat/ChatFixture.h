// A seated table for the chat tests: own seat flag 1 (Nalice) and three players at positions
// 1..3 (flags 2, 4, 8), with every packet the window queues readable. It holds only what the
// chat's handlers touch: the table window, the chat's parts and the sound's.
#pragma once

#include "audio/AudioParts.h"
#include "chat/ChatParts.h"
#include "lobby/LobbyParts.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "play/PlayParts.h"
#include "protocol/ClientParts.h"
#include "protocol/ReconnectState.h"
#include "results/ResultsParts.h"
#include "table/TableForm.h"
#include "wire/HandlerStatus.h"
#include "wire/Packet.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace tolvane::chat;

// The window with the chat's windows on it and the chat's and the sound's events connected; the
// other parts stay bare (a chat line touches none of them), so that packets go through the
// dispatcher.
struct ChatClient {
    ChatClient();
    tolvane::protocol::ClientParts Parts();
    TableForm Window;
    AudioParts Audio;
    ChatParts Chat;
    tolvane::results::ResultsParts Results;
    tolvane::lobby::LobbyParts Lobby;
    tolvane::play::PlayParts Play;
    tolvane::protocol::ReconnectState Reconnect;
};

class ChatTable : public testing::Test
{
public:
    ChatTable();
    ~ChatTable() override;

    // A ChatMessage (19) as the server relays it.
    static wire::Packet ChatMessage(int sender, const QByteArray& gbkText, int target = 0,
                                    int voice = 0, int letter = 0, int number = 0);
    // Through the dispatcher, as the pump delivers it.
    wire::HandlerStatus Receive(const wire::Packet& p);
    std::vector<wire::Packet> Queued(); // everything queued, taken out of the send ring
    static QString TextOf(const wire::Packet& p);
    QStringList History() const;
    QStringList Ticker() const;

    void Type(const QString& text);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Enter() { Key(Qt::Key_Return); }
    void ClickAvatar(int position);

    QTemporaryDir dir_;
    platform::ExitRecorder exits_;
    platform::MessageBoxRecorder boxes_;
    ChatClient f;
};
