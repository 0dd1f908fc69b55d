// The table window, put together: the form of every layer below, the launch line and the login,
// start-up and the window's own events. See docs/architecture.md.
#pragma once

#include "protocol/ProtocolForm.h"
#include "wire/Packet.h"

class MainForm : public ProtocolForm
{
    Q_OBJECT
public:
    // Creates the controls, side windows, timers (stopped) and state, and connects the events.
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // Start-up; runs once, after construction.
    void Form_Load();

    QString CommandLine; // everything after the program name, as the hall passed it
    wire::Packet LoginPacket;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool unloaded_ = false;
};
