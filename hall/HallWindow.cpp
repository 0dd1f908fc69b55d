/*
 * The hall's main window: a header with account buttons and the player's profile, a room with
 * quick seat and the table list, and a message list. Four network clients that share the same TLS
 * trust ask the server for the table list (on a timer), the profile, a seat choice and account
 * changes. Choosing a table first asks the server to hold the seat. Only then does onSeatChoice
 * launch the client or wake one already running. A client is launched with a launch line whose
 * secrets are handed over separately. Messages from the client and the end of its process are fed
 * to room_, and their results are shown with tell(). log() writes to standard output and also
 * emits logged.
 */
#include "hall/HallWindow.h"

#include "hall/AccountDialog.h"
#include "hall/HallCommandLine.h"
#include "hall/HallWatchList.h"
#include "hall/Namespace.h"
#include "platform/RulesPage.h"
#include "platform/SecretHandOver.h"
#include "platform/TlsTrust.h"
#include "platform/WindowMessages.h"
#include "wire/ServerMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <cstdio>
#include <tuple>

namespace tolvane::hall
{

namespace
{

// The [seat=...] selectors match the "seat" property set on seat buttons and on the quick-seat
// button.
const char* const Style = R"(
QWidget#hall { background: #f4efe6; }
QLabel#title { font-size: 24px; font-weight: bold; color: #7a2e12; }
QFrame#player { background: #fffaf0; border: 1px solid #d9c9a8; border-radius: 8px; }
QLabel#playerName { font-size: 16px; font-weight: bold; color: #3b2410; }
QLabel#playerCoins { font-size: 14px; color: #8a5a00; }
QFrame#room { background: #e9dfcc; border-radius: 10px; }
QLabel#roomName { font-size: 17px; font-weight: bold; color: #3b2410; }
QLabel#roomHint { color: #6b5a44; }
QPushButton[seat="free"] { background: #e8b04a; color: #3b2410; font-weight: bold;
                           border-radius: 6px; border: 1px solid #b7832a; }
QPushButton[seat="free"]:hover { background: #f2c266; }
QPushButton[seat="free"]:disabled { background: #d8ccb4; color: #8c7f6a; border-color: #c4b69b; }
QPushButton[seat="taken"] { background: #fffaf0; color: #3b2410; border-radius: 6px;
                            border: 1px solid #c9bfae; }
QPushButton[seat="own"] { background: #fff2c4; color: #7a2e12; font-weight: bold;
                          border-radius: 6px; border: 2px solid #c0392b; }
QListWidget { background: white; border: 1px solid #c9bfae; }
)";

// Each entry is a code and its menu label. The list builds the debug menu and also names a sent
// code in sendToClient.
const std::pair<quint32, const char*> DebugRequests[] = {
    {22, "22 重新连接"},
    {771, "771 请求离开"},
    {1024, "1024 强制离开"},
    {1125, "1125 询问对局"},
};

} // namespace

HallWindow::HallWindow(const HallOptions& options, QWidget* parent)
    : QWidget(parent), options_(options), clientHost_(options.serverHost),
      clientPort_(options.serverPort)
{
    setObjectName(QStringLiteral("hall"));
    setWindowTitle(HallWindowCaption);
    if (options_.serverTls) {
        const platform::TlsTrust trust =
            platform::TlsTrust::Parse(options_.serverTrust).value_or(platform::TlsTrust());
        lister_.setTls(trust);
        chooser_.setTls(trust);
        accounts_.setTls(trust);
        profileAsker_.setTls(trust);
    }
    setStyleSheet(QString::fromLatin1(Style));
    resize(760, 640);

    // buildHeader creates name_, coins_ and level_, which askProfile and showAccount write later.
    QHBoxLayout* header = buildHeader();

    auto* room = new QFrame;
    room->setObjectName(QStringLiteral("room"));
    auto* roomName = new QLabel(options_.location);
    roomName->setObjectName(QStringLiteral("roomName"));
    roomName->setTextFormat(Qt::PlainText);
    auto* roomHint = new QLabel(QStringLiteral("在下方牌桌列表中选择牌桌入座，或点【快速开始】"));
    roomHint->setObjectName(QStringLiteral("roomHint"));
    auto* roomTitle = new QHBoxLayout;
    roomTitle->addWidget(roomName);
    roomTitle->addStretch(1);
    roomTitle->addWidget(roomHint);
    // The server places the user at a table with room, as a login without a choice does.
    quickSeat_ = new QPushButton(QStringLiteral("快速开始"));
    quickSeat_->setObjectName(QStringLiteral("quickSeat"));
    quickSeat_->setProperty("seat", QStringLiteral("free"));
    quickSeat_->setMinimumHeight(36);
    connect(quickSeat_, &QPushButton::clicked, this, [this] { quickSeat(); });
    seatStatus_ = new QLabel;
    seatStatus_->setObjectName(QStringLiteral("seatStatus"));
    auto* seatRow = new QHBoxLayout;
    seatRow->addWidget(quickSeat_);
    seatRow->addWidget(seatStatus_, 1);
    watchList_ = new HallWatchList;
    connect(watchList_, &HallWatchList::watchChosen, this,
            [this](const wire::TableListEntry& t) { watch(t); });
    connect(watchList_, &HallWatchList::seatChosen, this,
            [this](const wire::TableListEntry& t) { sitAt(t); });
    auto* roomLayout = new QVBoxLayout(room);
    roomLayout->setContentsMargins(14, 10, 14, 10);
    roomLayout->addLayout(roomTitle);
    roomLayout->addLayout(seatRow);
    roomLayout->addWidget(watchList_);
    roomLayout->addStretch(1);

    messages_ = new QListWidget;
    messages_->setObjectName(QStringLiteral("messages"));
    messages_->setMaximumHeight(110);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(room, 1);
    layout->addWidget(new QLabel(QStringLiteral("大厅消息")));
    layout->addWidget(messages_);
    // Needs quickSeat_ and seatStatus_, so it runs only after both have been built.
    refreshRoom();

    if (options_.debug) {
        auto* bar = new QMenuBar;
        QMenu* debug = bar->addMenu(QStringLiteral("调试"));
        debug->setObjectName(QStringLiteral("debugMenu"));
        for (const auto& [code, text] : DebugRequests) {
            QAction* action = debug->addAction(QString::fromUtf8(text));
            action->setObjectName(QStringLiteral("send%1").arg(code));
            // code is copied into c because a C++17 lambda cannot capture a structured binding.
            connect(action, &QAction::triggered, this, [this, c = code] { sendToClient(c); });
        }
        layout->setMenuBar(bar);
    }

    connect(&window_, &MessageWindow::messageReceived, this, &HallWindow::received);
    // When the process ends, the seat is freed and both questions are asked at once, instead of
    // waiting for the timer.
    connect(&client_, &ClientProcess::ended, this, [this](qint64 pid) {
        log(QStringLiteral("client ended (pid %1)").arg(pid));
        tell(room_.onClientEnded());
        refreshRoom();
        // The table just left has changed, and so have the coins: said now, not in a few seconds.
        askTables();
        askProfile();
    });
    tell(QStringLiteral("欢迎来到%1，%2").arg(HallWindowCaption, options_.account));

    connectQuestions();
    // Deferred to the event loop, so the profile question goes out only after construction has
    // finished.
    QTimer::singleShot(0, this, &HallWindow::askProfile);
}

// The title, the account buttons, 帮助 and the player as the server keeps them.
QHBoxLayout* HallWindow::buildHeader()
{
    auto* title = new QLabel(HallWindowCaption);
    title->setObjectName(QStringLiteral("title"));

    // Everything from the command line is shown as plain text.
    auto* player = new QFrame;
    player->setObjectName(QStringLiteral("player"));
    // Until the server says otherwise only the account is known; names come from the server
    // and everything is shown as plain text.
    name_ = new QLabel(options_.account);
    name_->setObjectName(QStringLiteral("playerName"));
    name_->setTextFormat(Qt::PlainText);
    // Without a credential, askProfile never asks, so this label stays "未登录".
    coins_ = new QLabel(options_.credential.isEmpty() ? QStringLiteral("金币：未登录")
                                                      : QStringLiteral("金币：查询中…"));
    coins_->setObjectName(QStringLiteral("playerCoins"));
    coins_->setTextFormat(Qt::PlainText);
    level_ = new QLabel;
    level_->setObjectName(QStringLiteral("playerLevel"));
    level_->setTextFormat(Qt::PlainText);
    auto* playerLayout = new QVBoxLayout(player);
    playerLayout->setContentsMargins(14, 6, 14, 6);
    playerLayout->setSpacing(2);
    playerLayout->addWidget(name_);
    playerLayout->addWidget(coins_);
    playerLayout->addWidget(level_);

    auto* help = new QPushButton(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("help"));
    help->setToolTip(QStringLiteral("游戏规则和牌桌上的按键"));
    connect(help, &QPushButton::clicked, this, [this] { platform::ShowRulesPage(this); });

    auto* header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch(1);
    for (const auto& [kind, text, objectName] :
         {std::tuple{wire::AccountRequestKind::SignUp, "注册", "signUp"},
          std::tuple{wire::AccountRequestKind::ChangeCredential, "修改密码", "changeCredential"},
          std::tuple{wire::AccountRequestKind::Delete, "删除账号", "deleteAccount"}}) {
        auto* button = new QPushButton(QString::fromUtf8(text));
        button->setObjectName(QLatin1String(objectName));
        // kind is copied into k for the same reason as with the debug requests.
        connect(button, &QPushButton::clicked, this, [this, k = kind] { askAccount(k); });
        header->addWidget(button);
    }
    header->addWidget(help);
    header->addWidget(player);
    return header;
}

// What the server's answers to the hall's own questions do.
void HallWindow::connectQuestions()
{
    connect(&lister_, &TableListClient::listed, this, &HallWindow::onTables);
    connect(&lister_, &TableListClient::failed, this, [this](const QString& why) {
        // Said once, not every few seconds while the server stays away.
        if (why != listError_)
            log(QStringLiteral("table list: %1").arg(why));
        listError_ = why;
        watchList_->setUnavailable(why);
    });
    connect(&chooser_, &SeatChoiceClient::answered, this, &HallWindow::onSeatChoice);
    connect(&chooser_, &SeatChoiceClient::failed, this, [this](const QString& why) {
        log(QStringLiteral("seat choice at %1:%2: %3")
                .arg(choosing_.host)
                .arg(choosing_.port)
                .arg(why));
        // choosing_ was set in sitAt before the question was sent, so it names the table that
        // failed.
        tell(QStringLiteral("无法连接%1号桌所在的服务器：%2").arg(choosing_.table).arg(why));
    });
    connect(&accounts_, &AccountClient::answered, this,
            [this](const wire::AccountAnswer& answer) { tell(answer.text); });
    connect(&accounts_, &AccountClient::failed, this, [this](const QString& why) {
        log(QStringLiteral("account request: %1").arg(why));
        tell(QStringLiteral("无法连接服务器：%1").arg(why));
    });
    connect(&listTimer_, &QTimer::timeout, this, &HallWindow::askTables);
    // Besides this timer, the list is also asked when the client ends and when autoWatch starts.
    listTimer_.start(ListEveryMs);

    connect(&profileAsker_, &ProfileClient::answered, this, &HallWindow::showAccount);
    connect(&profileAsker_, &ProfileClient::refused, this, [this](int outcome) {
        log(QStringLiteral("account question refused (%1)").arg(outcome));
        coins_->setText(QStringLiteral("金币：服务器未接受账号"));
    });
    connect(&profileAsker_, &ProfileClient::failed, this, [this](const QString& why) {
        log(QStringLiteral("account question: %1").arg(why));
        coins_->setText(QStringLiteral("金币：无法连接服务器"));
    });
}

void HallWindow::askProfile()
{
    // Only one profile question is allowed at a time. Without a credential nothing is asked.
    if (options_.credential.isEmpty() || profileAsker_.busy())
        return;
    if (!profileAsker_.ask(options_.serverHost, options_.serverPort, options_.account,
                           options_.credential))
        coins_->setText(QStringLiteral("金币：账号无法发送"));
}

void HallWindow::showAccount(const ProfileClient::Account& account)
{
    log(QStringLiteral("account: %1 coins").arg(account.coins));
    // An empty nickname from the server falls back to the account name.
    name_->setText(account.nickname.isEmpty() ? options_.account : account.nickname);
    coins_->setText(QStringLiteral("金币：%1").arg(account.coins));
    level_->setText(QStringLiteral("等级：%1").arg(account.levelName));
}

QString HallWindow::shownAccount() const
{
    return QStringList{name_->text(), coins_->text(), level_->text()}.join(u' ');
}

// Also while a client runs: the hall stays open beside it and its list must not go stale.
void HallWindow::askTables()
{
    lister_.ask(options_.serverHost, options_.serverPort);
}

void HallWindow::onTables(const std::vector<wire::TableListEntry>& tables)
{
    listError_.clear();
    watchList_->setTables(tables);
    // autoWatching_ stays set until a listed table is playing and accepts watchers, so every later
    // answer tries again. No attempt is made while a client runs.
    if (!autoWatching_ || client_.isRunning())
        return;
    for (const wire::TableListEntry& t : watchList_->shown()) {
        if (t.playing && t.acceptsWatchers) {
            autoWatching_ = false;
            watch(t);
            return;
        }
    }
}

void HallWindow::autoWatch()
{
    autoWatching_ = true;
    askTables();
}

bool HallWindow::watch(const wire::TableListEntry& table)
{
    // Looking up the window also catches a client that this hall did not start.
    if (client_.isRunning() || FindWindowA(ClientWindowCaption)) {
        tell(QStringLiteral("游戏已在运行，无法观战"));
        return false;
    }
    // An entry with no host or no port belongs to the asked server itself.
    const QString host = table.host.isEmpty() ? options_.serverHost : table.host;
    const quint16 port = table.port ? table.port : options_.serverPort;
    tell(QStringLiteral("正在观战%1号桌…").arg(table.table));
    log(QStringLiteral("watching table %1 of %2:%3").arg(table.table).arg(host).arg(port));
    QString error;
    // A copy, so options_ keeps the configured server and only this launch line points at the
    // table's server.
    HallOptions at = options_;
    at.serverHost = host;
    at.serverPort = port;
    // Watching never takes room_, so the seat stays Free and quick seat stays enabled.
    if (!launchClient(at, table.table, error)) {
        log(QStringLiteral("launch failed: %1").arg(error));
        tell(QStringLiteral("无法启动游戏：%1").arg(error));
        return false;
    }
    log(QStringLiteral("client started (pid %1)").arg(client_.pid()));
    return true;
}

bool HallWindow::sitAt(const wire::TableListEntry& table)
{
    // chooser_.busy() blocks a second choice while the server has not yet answered the first.
    if (chooser_.busy() || room_.status() != HallRoom::Status::Free) {
        tell(QStringLiteral("您已在牌桌上，请先离开当前牌桌再选择其他牌桌"));
        return false;
    }
    wire::TableListEntry chosen = table;
    if (chosen.host.isEmpty())
        chosen.host = options_.serverHost;
    if (!chosen.port)
        chosen.port = options_.serverPort;
    // A client waiting after it left its table is sent there again; it knows only its server.
    if ((client_.isRunning() || FindWindowA(ClientWindowCaption)) &&
        (chosen.host != clientHost_ || chosen.port != clientPort_)) {
        tell(QStringLiteral("游戏窗口连接的是另一台服务器，请先关闭游戏窗口再到%1号桌入座")
                 .arg(table.table));
        return false;
    }
    // Stored for onSeatChoice and for the failure line, both of which need the table and server.
    choosing_ = chosen;
    log(QStringLiteral("choosing table %1 of %2:%3")
            .arg(table.table)
            .arg(choosing_.host)
            .arg(choosing_.port));
    if (!chooser_.ask(choosing_.host, choosing_.port, options_.account, options_.credential,
                      table.table)) {
        tell(QStringLiteral("账号或密码无法发送"));
        return false;
    }
    tell(QStringLiteral("正在%1号桌入座…").arg(table.table));
    return true;
}

// Only once the server keeps the table does the client start: a refusal is said here, where
// the user chose, not by a client that would log in somewhere else.
void HallWindow::onSeatChoice(int outcome)
{
    log(QStringLiteral("seat choice answered %1").arg(outcome));
    // LoginStartFailed is read as the table having no free seat. Any other outcome except
    // LoginAccepted is a plain refusal.
    if (outcome == wire::LoginStartFailed)
        return tell(QStringLiteral("%1号桌已无空位").arg(choosing_.table));
    if (outcome != wire::LoginAccepted)
        return tell(QStringLiteral("服务器拒绝了登录，未能入座"));
    // A running client takes the seat as Connecting. It is posted code 22 to connect again, then
    // restored.
    if (const WindowHandle client = FindWindowA(ClientWindowCaption)) {
        room_.take(true, choosing_.table);
        refreshRoom();
        PostMessageA(client, 22, 0, 0);
        PostMessageA(client, WM_SYSCOMMAND, SC_RESTORE, 0);
        log(QStringLiteral("client already running: sent 22 connect again and restore"));
        return;
    }
    HallOptions at = options_;
    at.serverHost = choosing_.host;
    at.serverPort = choosing_.port;
    log(QStringLiteral("launching %1 at %2:%3")
            .arg(clientProgram())
            .arg(at.serverHost)
            .arg(at.serverPort));
    QString error;
    // The seat is taken only after the launch succeeds, so a failed launch leaves room_ Free
    // without calling leave().
    if (!launchClient(at, std::nullopt, error)) {
        log(QStringLiteral("launch failed: %1").arg(error));
        tell(QStringLiteral("无法启动游戏：%1").arg(error));
        return;
    }
    room_.take(false, choosing_.table);
    refreshRoom();
    // Every seat taken but not every one by a person: a bot gives its seat up once the hand on
    // is over, and the player should know why the cards do not come at once.
    if (choosing_.playing && choosing_.seatsTaken >= 4 && choosing_.people < 4)
        tell(QStringLiteral("%1号桌正在对局，本局结束后您将接替机器人的座位").arg(choosing_.table));
    log(QStringLiteral("client started (pid %1)").arg(client_.pid()));
}

bool HallWindow::startListening()
{
    // Fails when another hall already owns the caption, or on another error that errorString()
    // gives. listenRefusal() turns either case into the user's text.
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

QString HallWindow::listenRefusal() const
{
    return window_.anotherInstance()
               ? QStringLiteral("%1已经在运行。").arg(HallWindowCaption)
               : QStringLiteral("%1无法启动：%2").arg(HallWindowCaption, window_.errorString());
}

void HallWindow::closeEvent(QCloseEvent* event)
{
    if (client_.isRunning()) {
        // quitQuestion_ is set while the dialog's nested event loop runs, so a second close
        // request during it is ignored instead of opening another dialog.
        if (quitQuestion_) {
            event->ignore();
            return;
        }
        QMessageBox question(QMessageBox::Question, HallWindowCaption,
                             QStringLiteral("游戏仍在运行。退出大厅吗？\n（游戏窗口不会关闭）"),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setObjectName(QStringLiteral("quitQuestion"));
        question.button(QMessageBox::Yes)->setText(QStringLiteral("退出大厅"));
        question.button(QMessageBox::No)->setText(QStringLiteral("留在大厅"));
        question.setDefaultButton(QMessageBox::No);
        question.setEscapeButton(QMessageBox::No);
        // This points at a stack object, so it is cleared as soon as exec() returns.
        quitQuestion_ = &question;
        const int answer = question.exec();
        quitQuestion_ = nullptr;
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    log(QStringLiteral("closed by the user"));
    event->accept();
    // quitting is emitted only when the close is accepted.
    emit quitting();
}

bool HallWindow::launchClient(const HallOptions& at, std::optional<quint32> watched, QString& error)
{
    platform::SecretHandOver secrets;
    // The secrets are prepared before the line is built. The line carries the marker in their
    // place, and if opening fails nothing is launched.
    if (!secrets.open(LaunchSecrets(at), error))
        return false;
    const QString line = watched ? BuildSpectatorLaunchLine(at, at.serverHost, at.serverPort,
                                                            *watched, secrets.marker())
                                 : BuildLaunchLine(at, secrets.marker());
    if (!client_.start(clientProgram(), ClientArguments(at, line), error))
        return false;
    // Updated only after a successful start. sitAt compares a chosen table's server against these.
    clientHost_ = at.serverHost;
    clientPort_ = at.serverPort;
    return true;
}

QString HallWindow::clientProgram() const
{
    if (!options_.clientPath.isEmpty())
        return options_.clientPath;
    // The default is "tolvane" in the hall's own directory, with no suffix added.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tolvane");
}

bool HallWindow::quickSeat()
{
    const WindowHandle client = FindWindowA(ClientWindowCaption);
    // With a client window, the seat starts at Connecting; without one, at Launching. When a seat
    // is already held, this returns false without a line; refreshRoom keeps the button disabled
    // then anyway.
    if (!room_.take(bool(client)))
        return false;
    refreshRoom();
    tell(QStringLiteral("正在入座…"));
    if (client) {
        // The client waits at an empty table after leaving; bring it back instead of a second.
        PostMessageA(client, 22, 0, 0);
        PostMessageA(client, WM_SYSCOMMAND, SC_RESTORE, 0);
        log(QStringLiteral("client already running: sent 22 connect again and restore"));
        return true;
    }
    const QString program = clientProgram();
    // The launch line and its secrets go to the client only, never to a log.
    log(QStringLiteral("launching %1").arg(program));
    QString error;
    if (!launchClient(options_, std::nullopt, error)) {
        log(QStringLiteral("launch failed: %1").arg(error));
        // Frees the seat again, so quick seat is enabled once more.
        room_.leave();
        refreshRoom();
        tell(QStringLiteral("无法启动游戏：%1").arg(error));
        return false;
    }
    log(QStringLiteral("client started (pid %1)").arg(client_.pid()));
    return true;
}

bool HallWindow::sendToClient(quint32 code)
{
    const WindowHandle client = FindWindowA(ClientWindowCaption);
    // A failed post is reported the same way as a missing window.
    if (!client || !PostMessageA(client, code, 0, 0)) {
        log(QStringLiteral("%1 not found: %2 not sent").arg(ClientWindowCaption).arg(code));
        tell(QStringLiteral("调试：游戏窗口不在，%1 未发送").arg(code));
        return false;
    }
    log(QStringLiteral("sent %1").arg(HallRequestName(code)));
    QString name = QString::number(code);
    // Uses the menu label for a known code, else the bare number.
    for (const auto& [known, text] : DebugRequests)
        if (known == code)
            name = QString::fromUtf8(text);
    tell(QStringLiteral("调试：已发送 %1").arg(name));
    return true;
}

void HallWindow::received(quint32 msg, quint32 wParam, quint32 lParam)
{
    log(QStringLiteral("received %1").arg(HallMessageName(msg, wParam, lParam)));
    // tell skips empty text, so client messages that mean nothing to the user are only logged.
    tell(room_.onClientMessage(msg, wParam));
    refreshRoom();
}

void HallWindow::refreshRoom()
{
    const bool free = room_.status() == HallRoom::Status::Free;
    // Quick seat is enabled only while the user sits nowhere.
    quickSeat_->setEnabled(free);
    seatStatus_->setText(free ? QString() : HallRoom::statusText(room_.status()));
}

void HallWindow::tell(const QString& text)
{
    if (text.isEmpty())
        return;
    // Each line is stamped with the time, e.g. "14:05 正在入座…".
    messages_->addItem(QTime::currentTime().toString(QStringLiteral("HH:mm ")) + text);
    messages_->scrollToBottom();
}

void HallWindow::log(const QString& line)
{
    const QByteArray out = QStringLiteral("hall: %1\n").arg(line).toUtf8();
    // Flushed after every line, so piped output shows each line as it happens.
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    emit logged(line);
}

void HallWindow::askAccount(wire::AccountRequestKind kind)
{
    // One account request at a time. While one is pending, the form is not even opened.
    if (accounts_.busy()) {
        tell(QStringLiteral("上一个请求尚未完成，请稍候。"));
        return;
    }
    AccountDialog form(kind, options_.account, this);
    if (form.exec() != QDialog::Accepted)
        return;
    // A cancelled form sends nothing. Only a failure to send is reported here; the answer comes
    // later through accounts_.
    if (!accounts_.ask(options_.serverHost, options_.serverPort, form.request()))
        tell(QStringLiteral("请求无法发送。"));
}

} // namespace tolvane::hall
