#include "app/Startup.h"

#include "app/MainForm.h"
#include "app/Namespace.h"
#include "lobby/Leaving.h"
#include "lobby/LobbyLink.h"
#include "net/ModProxy.h"
#include "net/PacketLog.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramExit.h"
#include "platform/Screen.h"
#include "platform/SecretHandOver.h"
#include "platform/Twips.h"
#include "platform/WindowOps.h"
#include "table/PumpTimer.h"
#include "table/TableLayout.h"
#include "wire/ClientMessages.h"
#include "wire/Text.h"
#include "wire/WatchMessages.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace tolvane::app
{

namespace
{

constexpr int LaunchFieldCount = 10;

const QString WarningCaption = QStringLiteral("警告");

// Every run-time fault of start-up ends the same way: the hall comes back, the client ends.
void FailStartup(MainForm& f)
{
    if (FindLobby(f.Lobby))
        RestoreLobby(f.Lobby);
    platform::ExitProgram(0);
}

std::optional<std::int64_t> ParseInteger(const QString& text, std::int64_t low, std::int64_t high)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

int Scaled(double design, double scale)
{
    return qRound(design * scale);
}

// The controls of the window design that carry a picture from the start.
void LoadDesignPictures(TableForm& f)
{
    const auto load = [](auto* control, const char* name) {
        if (control && control->Picture().isNull())
            control->SetPicture(LoadDesignPicture(QLatin1String(name)));
    };
    load(f.Pic1, "table_large");
    load(f.imgDilan, "bar_bottom");
    load(f.imgDinglan, "bar_top");
    load(f.Skin, "skin");
    const char* closeNames[] = {"close_normal", "close_normal", "close_hover", "close_pressed"};
    const char* minNames[] = {"min_normal", "min_normal", "min_hover", "min_pressed"};
    for (int i = 0; i < 4; ++i) {
        load(f.ImgClose(i), closeNames[i]);
        load(f.ImgMin(i), minNames[i]);
    }
}

// Window and table area in twips, one direction at a time; the frame is painted only around a
// table area smaller than the window.
void SizeWindow(TableForm& f, QSize screen)
{
    using platform::TwipsToPixels;
    const int top = 0;
    const int left = 0;
    f.move(left, top);
    if (screen.height() > 768) {
        const int height = 11940;
        f.resize(f.width(), TwipsToPixels(height));
        f.Pic1->setGeometry(f.Pic1->x(), TwipsToPixels(300), f.Pic1->width(),
                            TwipsToPixels(height - 420));
        PaintWindowFrame(f);
    } else {
        f.resize(f.width(), screen.height());
        f.Pic1->setGeometry(f.Pic1->x(), 0, f.Pic1->width(), screen.height());
    }
    if (screen.width() > 1024) {
        const int width = 15600;
        f.resize(TwipsToPixels(width), f.height());
        f.Pic1->setGeometry(TwipsToPixels(120), f.Pic1->y(), TwipsToPixels(width - 240),
                            f.Pic1->height());
        PaintWindowFrame(f);
    } else {
        f.resize(screen.width(), f.height());
        f.Pic1->setGeometry(0, f.Pic1->y(), screen.width(), f.Pic1->height());
    }
}

void ChooseLayoutScale(TableForm& f, QSize screen)
{
    if (screen.height() < 768 || screen.width() < 1024) {
        f.LayoutScaleY = 600.0 / 768.0;
        f.LayoutScaleX = 800.0 / 1024.0;
        if (f.Pic2->Picture().isNull())
            f.Pic2->SetPicture(LoadDesignPicture(QStringLiteral("table_small")));
        f.Pic1->ClearPicture();
        f.Pic1->PaintPicture(f.Pic2->Picture(), QRect(0, 0, f.Pic2->width(), f.Pic2->height()));
        platform::SendToBack(f.Pic1);
        f.Sysmsg(0)->SetFontSize(8);
        f.Sysmsg(1)->SetFontSize(8);
        f.imgDilan->SetStretch(true);
        f.imgDinglan->SetStretch(true);
        f.imgDilan->resize(800, Scaled(117, f.LayoutScaleY));
        f.imgDinglan->resize(800, Scaled(96, f.LayoutScaleY));
        f.Lab_benlun->move(f.Lab_benlun->x(), 485);
        f.lab_fenshu->move(f.lab_fenshu->x(), 485);
    } else {
        f.LayoutScaleX = 1.0;
        f.LayoutScaleY = 1.0;
    }
}

void PlaceScorePanel(TableForm& f)
{
    const double x = f.LayoutScaleX;
    const double y = f.LayoutScaleY;
    // The own line left of the hand; each other seat's inside its own place in the top bar,
    // between its avatar and its name, the value under the caption, so whose it is is plain.
    const double otherLeft[] = {84, 427, 770}; // avatar's right edge + 7
    for (int p = 0; p < 4; ++p) {
        platform::LabelControl* caption = f.ImgDefen(p);
        platform::LabelControl* value = f.LblDefen(p);
        caption->SetCaption(QStringLiteral("当前得分"));
        value->SetCaption(QStringLiteral("0"));
        if (p == 0) {
            caption->setGeometry(Scaled(38, x), Scaled(615, y) - 20, Scaled(65, x),
                                 caption->height());
            value->setGeometry(caption->x() + caption->width() + 2, caption->y(), Scaled(97, x),
                               value->height());
        } else {
            caption->setGeometry(Scaled(otherLeft[p - 1], x), Scaled(22, y), Scaled(65, x),
                                 caption->height());
            value->setGeometry(caption->x(), Scaled(44, y), Scaled(70, x), value->height());
        }
        caption->raise(); // over the top bar
        value->raise();
        caption->hide();
        value->hide();
    }
    f.Lab_benlun->move(f.ImgDefen0->x(), f.Lab_benlun->y());
    f.lab_fenshu->move(f.LblDefen0->x(), f.lab_fenshu->y());
    f.imgDilan->move(0, f.Pic1->height() - f.imgDilan->height());
    f.imgDinglan->move(0, 0);
}

void StartSounds(MainForm& f)
{
    SoundPlayer& s = f.Audio.Sound;
    if (s.MusicOn)
        s.BuildSoundTables(platform::DataDirectory());
    if (s.SoundOn) {
        s.OpenSound();
        s.StopSound();
        if (s.SoundOn) {
            s.PlaySound(s.MusicSounds[SoundPlayer::BackgroundMusic], true);
            s.SetSoundVolume(3000);
        }
    }
}

} // namespace

void ShowLocation(TableForm& f, const QString& text)
{
    if (f.LayoutScaleX < 1.0)
        f.Location->SetFontSize(10);
    if (text.size() > 10)
        f.Location->SetFontSize(f.Location->FontSize() - 2);
    f.Location->SetCaption(text);
}

// A watcher's window says so wherever a player looks, and its chat box says why it is shut:
// the server drops every line a watcher sends.
void ShowWatching(TableForm& f)
{
    const QString watching = QStringLiteral("旁观");
    f.setWindowTitle(f.windowTitle() + QStringLiteral(" - ") + watching);
    ShowLocation(f, watching + QStringLiteral(" ") + f.Location->Caption());
    const QString why = QStringLiteral("旁观时不能发言");
    f.Chat->clear();
    f.Chat->setEnabled(false);
    f.Chat->setPlaceholderText(why);
    f.Chat->setToolTip(why);
}

void SizeTableForScreen(TableForm& f, QSize screen)
{
    LoadDesignPictures(f);
    SizeWindow(f, screen);
    ChooseLayoutScale(f, screen);
    PlaceScorePanel(f);
}

void WipeText(QString& text)
{
    if (!text.isEmpty()) {
        QChar* d = text.data();
        std::fill(d, d + text.size(), QChar(u'\0'));
    }
    text.clear();
}

std::optional<LaunchLine> SplitLaunchLine(const QString& line)
{
    LaunchLine out;
    out.SpectatorMode = !line.endsWith(u'$');
    QString fields[LaunchFieldCount];
    qsizetype at = 0;
    for (int i = 0; i < LaunchFieldCount; ++i) {
        if (out.SpectatorMode && i == 5) {
            // A spectator's line carries the table's number after the fifth "$": alone (a
            // direct connection), or followed by "$", the five connection fields each with its
            // "$", and the number again, so that the line never ends in "$".
            const QStringList rest = line.mid(at).split(u'$');
            if (rest.size() != 1 && (rest.size() != 7 || rest[6].trimmed() != rest[0].trimmed()))
                return std::nullopt;
            bool ok = false;
            out.SpectatorNumber = rest[0].trimmed().toDouble(&ok);
            if (!ok)
                return std::nullopt;
            if (rest.size() == 1) {
                fields[5] = QStringLiteral("0");
                fields[7] = QStringLiteral("0");
            } else {
                for (int k = 5; k < LaunchFieldCount; ++k)
                    fields[k] = rest[k - 4];
            }
            break;
        }
        const qsizetype end = line.indexOf(u'$', at);
        if (end < 0)
            return std::nullopt; // a field the line lacks
        fields[i] = line.mid(at, end - at);
        at = end + 1;
    }
    const auto serverPort = ParseInteger(fields[3], 0, 65535);
    const auto proxyKind = ParseInteger(fields[5], -32768, 32767);
    const auto proxyPort = ParseInteger(fields[7], 0, 65535);
    if (!serverPort || !proxyKind || !proxyPort) {
        WipeText(fields[1]);
        return std::nullopt;
    }
    LaunchFields& l = out.Fields;
    l.AccountName = fields[0];
    l.LoginCredential = std::move(fields[1]);
    l.ServerHost = fields[2];
    l.ServerPort = std::uint16_t(*serverPort);
    l.LocationText = fields[4];
    l.ProxyKind = std::int16_t(*proxyKind);
    l.ProxyHost = fields[6];
    l.ProxyPort = std::uint16_t(*proxyPort);
    l.ProxyUser = fields[8];
    l.ProxyPassword = std::move(fields[9]);
    return out;
}

std::optional<std::uint32_t> WatchedTable(double number)
{
    if (!(number >= 1 && number <= 4294967295.0) || number != std::floor(number))
        return std::nullopt;
    return std::uint32_t(number);
}

bool BuildLoginPacket(const QString& account, const QString& credential, wire::Packet& out)
{
    std::optional<QByteArray> accountBytes = wire::EncodeSingleByteText(account);
    std::optional<QByteArray> credentialBytes = wire::EncodeSingleByteText(credential);
    bool ok = false;
    if (accountBytes && credentialBytes) {
        // Moved, not copied, so that the one buffer holding the credential is wiped below.
        wire::Login login{std::move(*accountBytes), std::move(*credentialBytes), false, {}};
        if (const std::optional<wire::Packet> packet = wire::EncodeLogin(login)) {
            out = *packet;
            ok = true;
        }
        login.credential.fill('\0');
    }
    if (credentialBytes)
        credentialBytes->fill('\0');
    return ok;
}

namespace
{

// Takes the caption "Tolvane" and finds the hall; false when the start ends here.
bool ClaimWindowBesideHall(MainForm& f)
{
    // One client at a time: the window that answers as "Tolvane" is ours or another's.
    f.Lobby.Link.Window = std::make_unique<MessageWindow>();
    if (!f.Lobby.Link.Window->listen(ClientWindowTitle, &f.Window)) {
        if (f.Lobby.Link.Window->anotherInstance()) {
            platform::ShowMessageBox(nullptr, QStringLiteral("Tolvane已经运行！"), WarningCaption);
            RestoreLobby(f.Lobby);
            platform::ExitProgram(0);
            return false;
        }
        qWarning("tolvane: %s", qPrintable(f.Lobby.Link.Window->errorString()));
        FailStartup(f);
        return false;
    }

    // The client runs only beside the hall.
    if (!FindLobby(f.Lobby)) {
        platform::ExitProgram(0);
        return false;
    }
    RestoreLobby(f.Lobby);
    return true;
}

// The records at their start values and every control of the table built for the screen.
void BuildTable(MainForm& f)
{
    // The packet log, when asked for.
    if (f.Window.Transport.PacketLogEnabled)
        f.Window.Transport.OpenLog();

    // The turn clock's length until a login result gives the room's, no hide key pressed.
    f.Window.Table.CountdownLength = StartCountdownLength;
    f.Window.Table.HideKeyFlags = {};

    // Window, table area and layout scale for the screen; bars and score panel placed.
    SizeTableForScreen(f.Window, platform::ScreenSize());

    // Start values of the records: no schedule armed, an empty table, every sound on.
    f.Window.Pump.ClearAll();
    f.Window.Pump.ChatBlinkCount = 0;
    f.Window.Table = TableState{};
    f.Chat.State.ChatAllowed = true;
    f.Audio.Sound.MusicOn = true;
    f.Audio.Sound.EffectsOn = true;
    f.Audio.Sound.SoundOn = true;
    f.Audio.Settings = SettingsState{};

    // Sounds, picture tables, and every control of the table built for the scale.
    StartSounds(f);
    BuildPictureTables(f.Window.Pictures, f.Window.LayoutScaleX);
    BuildPlayerPanels(f.Window);
    BuildPlayArea(f.Window);
    LoadExitWindowPictures(f.Lobby, f.Window);
}

// The hall hands the credential (and the proxy's password) over beside the line, which any
// local user can read: a marked field takes the next line of the pipe (or standard input) it
// names. A line without markers, as every hall wrote before, is used as it is.
bool TakeHandedSecrets(LaunchFields& fields)
{
    QString* marked[] = {&fields.LoginCredential, &fields.ProxyPassword};
    std::optional<int> source;
    for (QString* field : marked) {
        const std::optional<int> fd = platform::SecretHandOver::Source(*field);
        if (fd && source && *fd != *source)
            return false;
        if (fd)
            source = fd;
    }
    if (!source)
        return true;
    std::optional<QStringList> lines = platform::SecretHandOver::ReadLines(*source);
    if (!lines)
        return false;
    qsizetype next = 0;
    bool complete = true;
    for (QString* field : marked) {
        if (!platform::SecretHandOver::Source(*field))
            continue;
        WipeText(*field);
        if (next < lines->size())
            *field = (*lines)[next++];
        else
            complete = false;
    }
    for (QString& l : *lines)
        WipeText(l);
    return complete;
}

// The launch line's fields taken over; false when the start ends here.
bool TakeLaunchLine(MainForm& f)
{
    // The launch line: its fields, then wiped wherever it was kept.
    QString line = f.CommandLine.trimmed();
    if (line.isEmpty()) {
        platform::ShowMessageBox(nullptr, QStringLiteral("本游戏需从游戏大厅中启动！"),
                                 WarningCaption);
        platform::ExitProgram(0);
        return false;
    }
    std::optional<LaunchLine> launch = SplitLaunchLine(line);
    WipeText(line);
    WipeText(f.CommandLine);
    if (launch && !TakeHandedSecrets(launch->Fields)) {
        WipeText(launch->Fields.LoginCredential);
        WipeText(launch->Fields.ProxyPassword);
        launch.reset();
    }
    if (!launch) {
        FailStartup(f);
        return false;
    }
    f.Lobby.Launch = std::move(launch->Fields);
    WipeText(launch->Fields.LoginCredential);
    f.Window.Table.SpectatorMode = launch->SpectatorMode;
    if (launch->SpectatorMode)
        f.Window.Table.Profiles[0].ExtraValue = launch->SpectatorNumber;
    f.Window.Table.Seats[0].Account = f.Lobby.Launch.AccountName;
    ShowLocation(f.Window, f.Lobby.Launch.LocationText);
    if (launch->SpectatorMode)
        ShowWatching(f.Window);
    return true;
}

// The login (or watcher's login) packet and the proxy's fields; false when the start ends here.
bool PrepareConnection(MainForm& f)
{
    // The login packet; the credential lives on only inside it.
    const bool built =
        BuildLoginPacket(f.Lobby.Launch.AccountName, f.Lobby.Launch.LoginCredential, f.LoginPacket);
    WipeText(f.Lobby.Launch.LoginCredential);
    if (!built) {
        FailStartup(f);
        return false;
    }
    // A spectator logs in as the watcher of its table.
    if (f.Window.Table.SpectatorMode) {
        const std::optional<std::uint32_t> table =
            WatchedTable(f.Window.Table.Profiles[0].ExtraValue);
        if (!table) {
            FailStartup(f);
            return false;
        }
        wire::MakeWatchLogin(f.LoginPacket, *table);
    }

    if (f.Tls)
        f.Window.Transport.Socket()->SetTls(*f.Tls);
    // The proxy's fields are checked before anything is sent; its password lives on only in the
    // transport.
    if (f.Lobby.Launch.ProxyKind == 5) {
        QString error;
        const std::optional<ProxySettings> proxy =
            MakeProxySettings(f.Lobby.Launch.ProxyHost, f.Lobby.Launch.ProxyPort,
                              f.Lobby.Launch.ProxyUser, f.Lobby.Launch.ProxyPassword,
                              f.Lobby.Launch.ServerHost, f.Lobby.Launch.ServerPort, &error);
        WipeText(f.Lobby.Launch.ProxyPassword);
        if (!proxy) {
            platform::ShowMessageBox(nullptr, error, WarningCaption);
            FailStartup(f);
            return false;
        }
        f.Window.Transport.SetProxy(*proxy);
    }
    return true;
}

} // namespace

void RunStartup(MainForm& f)
{
    if (!ClaimWindowBesideHall(f))
        return;
    BuildTable(f);
    if (!TakeLaunchLine(f))
        return;
    // Connecting: the user is told, the pump waits for the connection, the stream is packets.
    f.Window.Sysmsg(0)->Clear();
    f.Window.Sysmsg(0)->AddItem(QStringLiteral("正在连接服务器..."));
    StopPump(f.Window);
    f.Window.Transport.SetPacketMode(true);
    if (!PrepareConnection(f))
        return;

    // The connection to the game server, direct or through the proxy.
    ConnectToServer(f.Lobby, f.Window);

    // The table shows, and the hall's messages reach the client from now on.
    f.Window.show();
    f.Window.Table.Seats[0].SeatFlag = 0;
    f.Lobby.Link.Window->setMainWindow(&f.Window);
    f.Lobby.Link.PreviousProc =
        f.Lobby.Link.Window->setMessageProc([&f](quint32 msg, quint32 wParam, quint32 lParam) {
            LobbyMessageProc(f.Lobby, f.Results, f.Chat, f.Window, msg, wParam, lParam);
        });
    f.Lobby.Link.Installed = true;
    // Showing the table counts as bringing it forward: the hall steps back.
    OnFormResize(f.Lobby, f.Window);
}

} // namespace tolvane::app
