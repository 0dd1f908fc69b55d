#pragma once

#include "hall/AccountClient.h"
#include "hall/ClientProcess.h"
#include "hall/HallOptions.h"
#include "hall/HallRoom.h"
#include "hall/Namespace.h"
#include "hall/ProfileClient.h"
#include "hall/SeatChoiceClient.h"
#include "hall/TableListClient.h"
#include "platform/MessageWindow.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QListWidget;

class QHBoxLayout;

namespace tolvane::hall
{

class HallWatchList;

// The hall's one window: the player's name, coins and level as the server keeps them, the
// server's tables to sit at or watch, 快速开始 to be seated wherever the server places the user,
// and what happens to the user's seat; 注册, 修改密码 and 删除账号 ask the server. With --debug a
// 调试 menu sends the client the hall's four requests.
class HallWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ListEveryMs = 3000;
    explicit HallWindow(const HallOptions& options, QWidget* parent = nullptr);

    // Answers as "Vexo山庄"; false (and logged) when another hall already does.
    bool startListening();
    bool anotherHall() const { return window_.anotherInstance(); }
    // Why startListening failed, in words for the user.
    QString listenRefusal() const;
    // The question × asks while a client runs (null otherwise).
    QWidget* quitQuestion() const { return quitQuestion_; }
    // Sits down wherever the server places the user (the auto-seat of the command line).
    void seat() { quickSeat(); }
    // Launches the client to sit wherever the server places the user, or asks a running one to
    // connect again.
    bool quickSeat();
    // Launches the client as a spectator of that table; false when a client runs already or the
    // launch failed.
    bool watch(const wire::TableListEntry& table);
    // Watches the first running table that takes watchers as soon as the list shows one (the
    // auto-watch of the command line).
    void autoWatch();
    // Sits down at that table of the list: asks its server to keep the table for the user's
    // login, then launches the client at that server, or sends a client that waits after
    // leaving its table there again. False while the user is seated, when a running client is
    // at another server, or when the question could not be asked.
    bool sitAt(const wire::TableListEntry& table);
    HallWatchList* watchList() const { return watchList_; }
    // The player's shown name, coins and level.
    QString shownAccount() const;
    // Shows the account as the server said it.
    void showAccount(const ProfileClient::Account& account);
    // Posts a bare code (wParam 0, lParam 0) to the client's window.
    bool sendToClient(quint32 code);
    // The path a seat launches.
    QString clientProgram() const;
    // Starts the client at at's server (watching table watched, when given); its credential and
    // proxy password go through an inherited pipe, never in its argument list.
    bool launchClient(const HallOptions& at, std::optional<quint32> watched, QString& error);

    const HallRoom& room() const { return room_; }

signals:
    // Every line of the log on stdout, without its "hall: ".
    void logged(const QString& line);
    // The user closed the hall: the program ends (the client, if any, stays).
    void quitting();

protected:
    // × quits the hall, not only its window; while a client runs it asks first.
    void closeEvent(QCloseEvent* event) override;

private:
    void log(const QString& line);
    // A line for the user in the window's message list.
    void tell(const QString& text);
    void received(quint32 msg, quint32 wParam, quint32 lParam);
    void refreshRoom();
    void askTables();
    void onTables(const std::vector<wire::TableListEntry>& tables);
    void onSeatChoice(int outcome);
    // The form for kind, then its request to the server.
    void askAccount(wire::AccountRequestKind kind);
    // The account as the server keeps it, asked at the start and whenever a client ends.
    void askProfile();
    QHBoxLayout* buildHeader();
    void connectQuestions();

    HallOptions options_;
    HallRoom room_;
    MessageWindow window_;
    ClientProcess client_;
    QPushButton* quickSeat_ = nullptr;
    QLabel* seatStatus_ = nullptr;
    QListWidget* messages_ = nullptr;
    HallWatchList* watchList_ = nullptr;
    TableListClient lister_;
    QTimer listTimer_; // the server's tables, asked for again and again
    bool autoWatching_ = false;
    QString listError_; // the last failure said
    SeatChoiceClient chooser_;
    wire::TableListEntry choosing_; // the table asked for, its server's address filled in
    AccountClient accounts_;
    QWidget* quitQuestion_ = nullptr;
    // The server of the client last launched (a client found running: the hall's own).
    QString clientHost_;
    quint16 clientPort_ = 0;
    ProfileClient profileAsker_;
    QLabel* name_ = nullptr;
    QLabel* coins_ = nullptr;
    QLabel* level_ = nullptr;
};

} // namespace tolvane::hall
