#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLocalServer;
class QLocalSocket;

// The receiving side of window messages (protocol in platform/WindowMessages.h): makes a
// program's main window findable by its caption and hands it the messages posted to it.
// WM_SYSCOMMAND restore/minimise acts on the main window; every other message goes to the
// installed message procedure. Messages are handled on the GUI thread as they arrive, also
// inside the event loops a procedure may run while it waits.
class MessageWindow : public QObject
{
    Q_OBJECT
public:
    using MessageProc = std::function<void(quint32 msg, quint32 wParam, quint32 lParam)>;

    explicit MessageWindow(QObject* parent = nullptr);
    ~MessageWindow() override;

    // Starts answering as `caption`. False when another window already answers under that
    // caption (anotherInstance() is then true) or the socket could not be made
    // (errorString()). Of several programs listening on one caption at the same moment,
    // exactly one succeeds; a socket left behind by a dead program is removed.
    bool listen(const QString& caption, QWidget* mainWindow);
    // The window system commands act on, when it is made after listening started.
    void setMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    // Stops answering; the caption is free again.
    void close();

    bool isListening() const;
    bool anotherInstance() const { return anotherInstance_; }
    QString errorString() const { return error_; }
    QString caption() const { return caption_; }

    // Installs the procedure every message but WM_SYSCOMMAND goes to; returns the one it
    // replaces, which the new one calls for what it does not handle. The first procedure
    // is defaultProc.
    MessageProc setMessageProc(MessageProc proc);
    // System commands act on the main window; anything else is dropped.
    void defaultProc(quint32 msg, quint32 wParam, quint32 lParam);

signals:
    // Every message as it arrives, before it is handled.
    void messageReceived(quint32 msg, quint32 wParam, quint32 lParam);

private:
    void acceptPending();
    void readFrom(QLocalSocket* socket);
    void dispatch(quint32 msg, quint32 wParam, quint32 lParam);
    void releaseLock();

    QLocalServer* server_ = nullptr;
    QPointer<QWidget> mainWindow_;
    MessageProc proc_;
    QHash<QLocalSocket*, QByteArray> partial_;
    QString caption_;
    QString error_;
    bool anotherInstance_ = false;
    int lockFd_ = -1;
};
