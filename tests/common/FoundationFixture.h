// A table window beside a stand-in hall window ("Vexo山庄") and a loopback game server, in a
// private window-message directory and program directory.
#pragma once

#include "app/MainForm.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/MessageWindow.h"

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tolvane::app;

// Records every message posted to the hall's window.
class HallStandIn
{
public:
    HallStandIn();
    bool listening() const { return window_.isListening(); }
    const std::vector<quint32>& codes() const { return codes_; }     // plain codes
    const std::vector<quint32>& commands() const { return system_; } // WM_SYSCOMMAND wParams
    void clear()
    {
        codes_.clear();
        system_.clear();
    }
    void close() { window_.close(); }

private:
    MessageWindow window_;
    std::vector<quint32> codes_;
    std::vector<quint32> system_;
};

// One loopback server; keeps what each connection sent and whether it has closed.
class LoopbackServer : public QObject
{
public:
    LoopbackServer();
    ~LoopbackServer() override;
    quint16 port() const { return server_.serverPort(); }
    int connections() const { return int(received_.size()); }
    // What the connection sent so far; empty before it exists.
    QByteArray received(int connection = 0) const
    {
        return connection < connections() ? received_[std::size_t(connection)] : QByteArray();
    }
    bool closed(int connection = 0) const
    {
        return connection < connections() && closed_[std::size_t(connection)];
    }
    // Bytes a connection had sent when it closed.
    int bytesAtClose(int connection = 0) const
    {
        return connection < connections() ? atClose_[std::size_t(connection)] : -1;
    }
    void dropClient(int connection = 0);
    void send(int connection, const QByteArray& bytes);

private:
    QTcpServer server_;
    std::vector<QPointer<QTcpSocket>> sockets_;
    std::vector<QByteArray> received_;
    std::vector<bool> closed_;
    std::vector<int> atClose_;
};

class FoundationTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A player's launch line for the loopback server.
    QString PlayerLine(quint16 port, int proxyKind = 0) const;
    // Connects f's socket to the server and waits for it.
    bool ConnectTo(MainForm& f, LoopbackServer& server);
    void Ticks(MainForm& f, int n);

    QTemporaryDir dir_;
    platform::ExitRecorder exits_;
    platform::MessageBoxRecorder boxes_;
};

wire::Packet PacketOf(const QByteArray& bytes, int index);
