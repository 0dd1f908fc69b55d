#include "hall/HallWindow.h"

#include "hall/HallCommandLine.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <cstdio>

namespace
{

const char* const Style = R"(
QWidget#hall { background: #f4efe6; }
QLabel#title { font-size: 22px; font-weight: bold; color: #7a2e12; }
QFrame#room { background: #2f6b3f; border-radius: 10px; }
QFrame#room QLabel { color: #f7f3e8; }
QLabel#roomName { font-size: 18px; font-weight: bold; }
QPushButton#seat { background: #e8b04a; color: #3b2410; font-size: 16px; font-weight: bold;
                   border-radius: 6px; padding: 8px 28px; }
QPushButton#seat:hover { background: #f2c266; }
QListWidget { background: white; border: 1px solid #c9bfae; }
)";

} // namespace

HallWindow::HallWindow(const HallOptions& options, QWidget* parent)
    : QWidget(parent), options_(options)
{
    setObjectName(QStringLiteral("hall"));
    setWindowTitle(HallWindowCaption);
    setStyleSheet(QString::fromLatin1(Style));
    resize(520, 480);

    auto* title = new QLabel(HallWindowCaption);
    title->setObjectName(QStringLiteral("title"));

    auto* room = new QFrame;
    room->setObjectName(QStringLiteral("room"));
    auto* roomName = new QLabel(options_.location);
    roomName->setObjectName(QStringLiteral("roomName"));
    roomName->setTextFormat(Qt::PlainText);
    auto* roomInfo = new QLabel(QStringLiteral("%1:%2 · %3")
                                    .arg(options_.serverHost)
                                    .arg(options_.serverPort)
                                    .arg(options_.account));
    roomInfo->setTextFormat(Qt::PlainText);
    auto* seatButton = new QPushButton(QStringLiteral("入座"));
    seatButton->setObjectName(QStringLiteral("seat"));
    connect(seatButton, &QPushButton::clicked, this, &HallWindow::seat);
    auto* roomText = new QVBoxLayout;
    roomText->addWidget(roomName);
    roomText->addWidget(roomInfo);
    auto* roomLayout = new QHBoxLayout(room);
    roomLayout->setContentsMargins(16, 12, 16, 12);
    roomLayout->addLayout(roomText, 1);
    roomLayout->addWidget(seatButton);

    logList_ = new QListWidget;
    logList_->setObjectName(QStringLiteral("log"));

    auto* sendRow = new QHBoxLayout;
    const std::pair<quint32, QString> requests[] = {
        {22, QStringLiteral("22 重新连接")},
        {771, QStringLiteral("771 请求离开")},
        {1024, QStringLiteral("1024 强制离开")},
        {1125, QStringLiteral("1125 询问对局")},
    };
    for (const auto& [code, text] : requests) {
        auto* button = new QPushButton(text);
        button->setObjectName(QStringLiteral("send%1").arg(code));
        connect(button, &QPushButton::clicked, this, [this, code] { sendToClient(code); });
        sendRow->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(room);
    layout->addWidget(new QLabel(QStringLiteral("消息")));
    layout->addWidget(logList_, 1);
    layout->addLayout(sendRow);

    connect(&window_, &MessageWindow::messageReceived, this, &HallWindow::received);
    connect(&client_, &ClientProcess::ended, this,
            [this](qint64 pid) { log(QStringLiteral("client ended (pid %1)").arg(pid)); });
}

bool HallWindow::startListening()
{
    if (!window_.listen(HallWindowCaption, this)) {
        log(window_.anotherInstance()
                ? QStringLiteral("another %1 is already running").arg(HallWindowCaption)
                : QStringLiteral("cannot listen as %1: %2")
                      .arg(HallWindowCaption, window_.errorString()));
        return false;
    }
    log(QStringLiteral("listening as %1").arg(HallWindowCaption));
    return true;
}

QString HallWindow::clientProgram() const
{
    if (!options_.clientPath.isEmpty())
        return options_.clientPath;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tolvane");
}

void HallWindow::seat()
{
    if (const WindowHandle client = FindWindowA(ClientWindowCaption)) {
        // The client waits at an empty table after leaving; bring it back instead of a second.
        PostMessageA(client, 22, 0, 0);
        PostMessageA(client, WM_SYSCOMMAND, SC_RESTORE, 0);
        log(QStringLiteral("client already running: sent 22 connect again and restore"));
        return;
    }
    const QString program = clientProgram();
    // The credential goes to the client on its command line; the log only ever sees it masked.
    log(QStringLiteral("launching %1 %2").arg(program, maskedLaunchLine(options_)));
    QString error;
    if (!client_.start(program, {buildLaunchLine(options_)}, error)) {
        log(QStringLiteral("launch failed: %1").arg(error));
        return;
    }
    log(QStringLiteral("client started (pid %1)").arg(client_.pid()));
}

bool HallWindow::sendToClient(quint32 code)
{
    const WindowHandle client = FindWindowA(ClientWindowCaption);
    if (!client || !PostMessageA(client, code, 0, 0)) {
        log(QStringLiteral("%1 not found: %2 not sent").arg(ClientWindowCaption).arg(code));
        return false;
    }
    log(QStringLiteral("sent %1").arg(hallRequestName(code)));
    return true;
}

void HallWindow::received(quint32 msg, quint32 wParam, quint32 lParam)
{
    log(QStringLiteral("received %1").arg(hallMessageName(msg, wParam, lParam)));
}

void HallWindow::log(const QString& line)
{
    logList_->addItem(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + line);
    logList_->scrollToBottom();
    const QByteArray out = QStringLiteral("hall: %1\n").arg(line).toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    emit logged(line);
}
