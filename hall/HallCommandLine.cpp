#include "hall/HallCommandLine.h"

#include "platform/WindowMessages.h"

#include <QCommandLineParser>

namespace
{

bool ParsePort(const QString& text, quint16& port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    port = quint16(value);
    return true;
}

// The client splits its line at every "$", so a field holding one would shift all the rest.
bool CheckField(const QString& name, const QString& value, QString& error)
{
    if (value.contains(u'$')) {
        error = QStringLiteral("%1 must not contain \"$\"").arg(name);
        return false;
    }
    for (QChar c : value) {
        if (c.category() == QChar::Other_Control) {
            error = QStringLiteral("%1 must not contain control characters").arg(name);
            return false;
        }
    }
    return true;
}

QString LaunchLine(const HallOptions& o)
{
    const QString& credential = o.credential;
    const QString& proxyPassword = o.proxyPassword;
    QStringList fields{o.account, credential, o.serverHost, QString::number(o.serverPort),
                       o.location};
    if (o.useProxy)
        fields << QStringLiteral("5") << o.proxyHost << QString::number(o.proxyPort) << o.proxyUser
               << proxyPassword;
    else
        fields << QStringLiteral("0") << QString() << QStringLiteral("0") << QString() << QString();
    QString text;
    for (const QString& field : fields)
        text += field + u'$';
    return text;
}

} // namespace

QString HallUsage()
{
    return QStringLiteral(
        "Usage: vexo-hall [options]\n"
        "  --server HOST:PORT        game server (default 127.0.0.1:6000)\n"
        "  --account NAME            account name (default guest)\n"
        "  --credential TEXT         login credential\n"
        "  --location TEXT           room name shown at the table\n"
        "  --proxy HOST:PORT:USER:PASSWORD   connect through a SOCKS 5 proxy\n"
        "  --coins N                 the player's coins shown in the hall (default 20000)\n"
        "  --client PATH             the client program (default: tolvane beside the hall)\n"
        "  --auto-seat               take the first free seat at once\n"
        "  --debug                   add the 调试 menu: the hall's four requests to the client\n"
        "  --help                    this text\n");
}

bool ParseHallOptions(const QStringList& arguments, HallOptions& options, QString& error)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption server(QStringLiteral("server"), {}, QStringLiteral("HOST:PORT"));
    const QCommandLineOption account(QStringLiteral("account"), {}, QStringLiteral("NAME"));
    const QCommandLineOption credential(QStringLiteral("credential"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption location(QStringLiteral("location"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption proxy(QStringLiteral("proxy"), {}, QStringLiteral("PROXY"));
    const QCommandLineOption client(QStringLiteral("client"), {}, QStringLiteral("PATH"));
    const QCommandLineOption autoSeat(QStringLiteral("auto-seat"), {});
    const QCommandLineOption coins(QStringLiteral("coins"), {}, QStringLiteral("N"));
    const QCommandLineOption debug(QStringLiteral("debug"), {});
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")}, {});
    parser.addOptions(
        {server, account, credential, location, proxy, client, autoSeat, coins, debug, help});
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    HallOptions o;
    o.help = parser.isSet(help);
    o.autoSeat = parser.isSet(autoSeat);
    o.debug = parser.isSet(debug);
    if (parser.isSet(coins)) {
        bool ok = false;
        o.coins = parser.value(coins).toULongLong(&ok);
        if (!ok) {
            error = QStringLiteral("--coins wants a number, got \"%1\"").arg(parser.value(coins));
            return false;
        }
    }
    if (parser.isSet(server)) {
        const QString value = parser.value(server);
        const qsizetype colon = value.lastIndexOf(u':');
        if (colon <= 0 || !ParsePort(value.mid(colon + 1), o.serverPort)) {
            error = QStringLiteral("--server wants HOST:PORT, got \"%1\"").arg(value);
            return false;
        }
        o.serverHost = value.left(colon);
    }
    if (parser.isSet(account))
        o.account = parser.value(account);
    if (parser.isSet(credential))
        o.credential = parser.value(credential);
    if (parser.isSet(location))
        o.location = parser.value(location);
    if (parser.isSet(client))
        o.clientPath = parser.value(client);
    if (parser.isSet(proxy)) {
        // The password is everything after the third colon, so it may hold colons itself.
        const QString value = parser.value(proxy);
        const QStringList parts = value.split(u':');
        if (parts.size() < 4 || parts[0].isEmpty() || !ParsePort(parts[1], o.proxyPort)) {
            error = QStringLiteral("--proxy wants HOST:PORT:USER:PASSWORD");
            return false;
        }
        o.useProxy = true;
        o.proxyHost = parts[0];
        o.proxyUser = parts[2];
        o.proxyPassword = parts.mid(3).join(u':');
        // The proxy handshake carries each length in one byte.
        if (o.proxyUser.toUtf8().size() > 255 || o.proxyPassword.toUtf8().size() > 255) {
            error = QStringLiteral("--proxy user and password are limited to 255 bytes each");
            return false;
        }
    }
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("--server host"), o.serverHost},
        {QStringLiteral("--account"), o.account},
        {QStringLiteral("--credential"), o.credential},
        {QStringLiteral("--location"), o.location},
        {QStringLiteral("--proxy host"), o.proxyHost},
        {QStringLiteral("--proxy user"), o.proxyUser},
        {QStringLiteral("--proxy password"), o.proxyPassword},
    };
    for (const auto& [name, value] : fields) {
        if (!CheckField(name, value, error))
            return false;
    }
    options = o;
    return true;
}

QString BuildLaunchLine(const HallOptions& options)
{
    return LaunchLine(options);
}

QString HallMessageName(quint32 msg, quint32 wParam, quint32 lParam)
{
    if (msg == WM_SYSCOMMAND) {
        switch (wParam & 0xFFF0) {
        case SC_RESTORE:
            return QStringLiteral("restore");
        case SC_MINIMIZE:
            return QStringLiteral("minimise");
        case SC_MOVE:
            return QStringLiteral("move");
        default:
            return QStringLiteral("system command 0x%1").arg(wParam, 4, 16, QLatin1Char('0'));
        }
    }
    QString name;
    switch (msg) {
    case 22:
        name = QStringLiteral("22 connecting");
        break;
    case 771:
        name = QStringLiteral("771 connected/accepted");
        break;
    case 1024:
        name = QStringLiteral("1024 left / not in game");
        break;
    case 1125:
        name = QStringLiteral("1125 game in progress");
        break;
    case 1126:
        name = QStringLiteral("1126 login pending");
        break;
    case 1127:
        name = QStringLiteral("1127 hand started");
        break;
    default:
        name = QStringLiteral("%1 unknown").arg(msg);
        break;
    }
    if (wParam != 0 || lParam != 0)
        name += QStringLiteral(" (wParam %1, lParam %2)").arg(wParam).arg(lParam);
    return name;
}

QString HallRequestName(quint32 code)
{
    switch (code) {
    case 22:
        return QStringLiteral("22 connect again");
    case 771:
        return QStringLiteral("771 leave if idle");
    case 1024:
        return QStringLiteral("1024 leave now");
    case 1125:
        return QStringLiteral("1125 game in progress?");
    default:
        return QString::number(code);
    }
}
