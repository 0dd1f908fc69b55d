// A seated table window for the chat tests: own seat flag 1 (Nalice) and three players at
// positions 1..3 (flags 2, 4, 8), with every packet the window queues readable.
#pragma once

#include "app/MainForm.h"
#include "net/Packet.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

class ChatTable : public testing::Test
{
public:
    ChatTable();
    ~ChatTable() override;

    // A ChatMessage (19) as the server relays it.
    static Packet ChatMessage(int sender, const QByteArray& gbkText, int target = 0, int voice = 0,
                              int letter = 0, int number = 0);
    void Receive(const Packet& p);
    std::vector<Packet> Queued(); // everything queued, taken out of the send ring
    static QString TextOf(const Packet& p);
    QStringList History() const;
    QStringList Ticker() const;

    void Type(const QString& text);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Enter() { Key(Qt::Key_Return); }
    void ClickAvatar(int position);

    QTemporaryDir dir_;
    platform::ExitRecorder exits_;
    platform::MessageBoxRecorder boxes_;
    MainForm f;
};
