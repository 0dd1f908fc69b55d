#pragma once

#include "hall/ClientProcess.h"
#include "hall/HallOptions.h"
#include "platform/MessageWindow.h"

#include <QWidget>

class QListWidget;
class QPushButton;

// The hall's one window: a room with a seat button that launches the client, the client's
// messages as they arrive, and buttons that send the client the hall's four requests.
class HallWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HallWindow(const HallOptions& options, QWidget* parent = nullptr);

    // Answers as "Vexo山庄"; false (and logged) when another hall already does.
    bool startListening();
    // Launches the client, or asks a running one to connect again and come forward.
    void seat();
    // Posts a bare code (wParam 0, lParam 0) to the client's window.
    bool sendToClient(quint32 code);
    // The path the seat button starts.
    QString clientProgram() const;

signals:
    // Every log line, without the "hall: " of stdout.
    void logged(const QString& line);

private:
    void log(const QString& line);
    void received(quint32 msg, quint32 wParam, quint32 lParam);

    HallOptions options_;
    MessageWindow window_;
    ClientProcess client_;
    QListWidget* logList_ = nullptr;
};
