/*
 * Turns the server's answers to the login and to the reconnect login into table records, then into
 * what the window shows, each in two steps. A Decide function decodes the packet, changes only
 * TableState and fills a small view. The matching Show function reads only that view and acts on
 * the form, the lobby and the chat. A refused login or a failed reconnect restores the lobby and
 * then ends the program.
 */
#include "protocol/LoginResults.h"

#include "chat/ChatParts.h"
#include "chat/TalkWindow.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "protocol/Namespace.h"
#include "protocol/Reconnect.h"
#include "protocol/ReconnectState.h"
#include "table/ButtonRow.h"
#include "table/TableForm.h"
#include "table/WebView.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

namespace tolvane::protocol
{

namespace
{

constexpr int LobbyLoginAccepted = 0x303;
constexpr int LobbyLoginFailed = 22;

void ShowSystemLine(TableForm& f, int list, const QString& line)
{
    f.Sysmsg.With(list, [&](platform::ListBoxControl& l) { l.AddItem(line); });
}

void ClearSystemLines(TableForm& f, int list)
{
    f.Sysmsg.With(list, [](platform::ListBoxControl& l) { l.Clear(); });
}

// Tells the lobby the login failed, leaves the refusal as the only line on system list 0, restores
// the lobby and then ends the program with code 0, in that order; the caller returns right after
// it.
void Refuse(LobbyParts& lobby, TableForm& f, const QString& line)
{
    PostToLobby(lobby, LobbyLoginFailed);
    ClearSystemLines(f, 0);
    ShowSystemLine(f, 0, line);
    RestoreLobby(lobby);
    platform::ExitProgram(0);
}

} // namespace

// LoginResult (18): 9 timeout limit; 11 turn seconds; 15 result (1 accepted, 2 start failed,
// 4 the server cannot check now, 5 seated at another server, other: verification failed);
// 16..115 web page address, single-byte text.
wire::HandlerStatus DecideLoginResult(TableState& t, const wire::Packet& p, LoginView& view)
{
    const std::optional<wire::LoginResult> m = wire::DecodeLoginResult(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    // Cleared for every decoded answer, refused or accepted, before any outcome is checked.
    t.LoggedIn = false;
    // Outcomes are tested one by one; a value that is none of the four named constants falls
    // through to the generic verification line below.
    if (m->outcome == wire::LoginStartFailed) {
        view.RefusalLine = QStringLiteral("启动游戏失败，请重新在大厅就座后进入游戏！");
        return wire::HandlerStatus::Handled;
    }
    // Our server's own refusals say what is wrong; any other value is a failed check.
    if (m->outcome == wire::LoginUnavailable) {
        view.RefusalLine =
            QStringLiteral("服务器暂时无法验证登录，请稍后重新在大厅就座后进入游戏！");
        return wire::HandlerStatus::Handled;
    }
    if (m->outcome == wire::LoginElsewhere) {
        view.RefusalLine = QStringLiteral("您正在另一台服务器上游戏，请先离开那里再进入游戏！");
        return wire::HandlerStatus::Handled;
    }
    if (m->outcome != wire::LoginAccepted) {
        view.RefusalLine = QStringLiteral("验证错误，请重新在大厅就座后进入游戏！");
        return wire::HandlerStatus::Handled;
    }
    // Only an accepted login gets here. HiddenMode shortens the visible countdown to 2 whatever
    // the turn length is: turnSeconds 20 gives TurnLength 20 but CountdownLength 2.
    view.Accepted = true;
    t.SeatedActive = true;
    t.TimeoutLimit = m->timeoutLimit;
    t.TurnLength = std::int16_t(m->turnSeconds);
    t.CountdownLength = t.HiddenMode ? 2 : t.TurnLength;
    // Showing the page is the web view's (table/); only http(s) addresses are kept.
    const QString& url = m->webUrl;
    if (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        t.WebPageUrl = url;
        view.PageUrl = url;
    }
    return wire::HandlerStatus::Handled;
}

void ShowLoginResult(LobbyParts& lobby, ChatParts& chat, TableForm& f, const LoginView& view)
{
    // Started ahead of the refusal branch, so it runs for a refusal as well.
    f.TimerKeepAlive->start();
    if (!view.Accepted) {
        Refuse(lobby, f, view.RefusalLine);
        return;
    }
    // The connect and welcome lines go to both system lists, each cleared first, and are also
    // appended to the talk window's list.
    PostToLobby(lobby, LobbyLoginAccepted);
    const QString connected = QStringLiteral("连接服务器成功！");
    const QString welcome = QStringLiteral("欢迎进入") + OperatorSiteHost();
    ClearSystemLines(f, 0);
    ClearSystemLines(f, 1);
    ShowSystemLine(f, 0, connected);
    ShowSystemLine(f, 1, welcome);
    chat.Talk->Text1->AddItem(connected);
    chat.Talk->Text1->AddItem(welcome);
    if (!view.PageUrl.isEmpty())
        NavigateWebView(f, view.PageUrl);
}

// ReconnectResult (29): 15 = 1 accepted, anything else failed. Its token is not taken.
wire::HandlerStatus DecideReconnectResult(TableState& t, const wire::Packet& p, ReconnectView& view)
{
    const std::optional<wire::ReconnectResult> m = wire::DecodeReconnectResult(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    // Only the LoginAccepted value counts as success; a refusal leaves every record untouched.
    view.Accepted = m->outcome == wire::LoginAccepted;
    if (view.Accepted) {
        t.SeatedActive = true;
        t.Reconnected = true;
        t.LoggedIn = false; // the reconnect login is answered: the hall may ask us to leave again
    }
    return wire::HandlerStatus::Handled;
}

void ShowReconnectResult(ReconnectState& reconnect, LobbyParts& lobby, TableForm& f,
                         const ReconnectView& view)
{
    // The three play buttons that Reconnect disabled take clicks again. The reconnect loop itself
    // keeps running until its count tick sees the seat active and logged in.
    if (view.Accepted) {
        ClearSystemLines(f, 0);
        ClearSystemLines(f, 1);
        ShowSystemLine(f, 0, QStringLiteral("正在重连服务器，请等待...！"));
        for (int i = 0; i < 3; ++i)
            f.Operation.With(i, [](platform::ImageControl& c) { c.setEnabled(true); });
        return;
    }
    // The loop is stopped before the message box, so no further attempt starts after the failure.
    // Afterwards the lobby is restored and the program ends with code 0.
    StopReconnect(reconnect);
    platform::ShowMessageBox(
        &f,
        QStringLiteral(
            "重连服务器失败：服务器已不再为您保留座位（服务器可能已重启，或等待已超时）。"
            "\n本局已结束，请回到大厅重新入座。"),
        f.windowTitle());
    RestoreLobby(lobby);
    platform::ExitProgram(0);
}

} // namespace tolvane::protocol
