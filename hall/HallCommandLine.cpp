/*
 * Turns the hall's command line into HallOptions, fills in the secrets from a file, standard input
 * or the environment, and builds the '$'-separated launch line and arguments the client is started
 * with, plus names for window messages and request codes. ParseHallOptions checks the options
 * against each other and each text field for '$' and control characters; LoadHallSecrets checks
 * the secrets it loads the same way. BlankSecretArguments overwrites secret values in argv in
 * place. The launch line builders share LaunchLine, which can put a marker where each secret goes.
 */
#include "hall/HallCommandLine.h"

#include "hall/Namespace.h"
#include "options/TypedTable.h"
#include "platform/WindowMessages.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace tolvane::hall
{

namespace
{

// The client splits its line at every "$", so a field holding one would shift all the rest.
bool CheckField(const QString& name, const QString& value, QString& error)
{
    if (value.contains(u'$')) {
        error = QStringLiteral("%1 must not contain \"$\"").arg(name);
        return false;
    }
    for (QChar c : value) {
        // Other_Control covers tab, newline and carriage return, so no field can carry a line
        // break into the launch line.
        if (c.category() == QChar::Other_Control) {
            error = QStringLiteral("%1 must not contain control characters").arg(name);
            return false;
        }
    }
    return true;
}

QString LaunchLine(const HallOptions& o, const QString& secretMarker)
{
    // A non-empty marker replaces the credential, and the proxy password too unless that is empty,
    // so an empty password stays visibly empty.
    const QString& credential = secretMarker.isEmpty() ? o.credential : secretMarker;
    const QString& proxyPassword =
        secretMarker.isEmpty() || o.proxyPassword.isEmpty() ? o.proxyPassword : secretMarker;
    QStringList fields{o.account, credential, o.serverHost, QString::number(o.serverPort),
                       o.location};
    // Ten fields each followed by '$', so the line ends in '$': with no proxy, account a,
    // credential c, host h, port 1 and location l give "a$c$h$1$l$0$$0$$$".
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
    return HallOptions::Table().helpText();
}

bool ParseHallOptions(const QStringList& arguments, HallOptions& options, QString& error)
{
    QString text;
    QStringList given;
    std::optional<HallOptions> o =
        HallOptions::Table().parse(arguments, &error, &text, HallOptions{}, &given);
    // No options and no error means parse produced only text to print; that counts as success with
    // printOnly set, and the rest of the caller's options stay as they were.
    if (!o) {
        options.printOnly = text;
        return error.isEmpty();
    }
    if (given.contains(QStringLiteral("server-pin")) && !o->serverTls) {
        error = QStringLiteral("--server-pin needs --server tls://HOST:PORT");
        return false;
    }
    if (o->autoSeat && o->autoWatch) {
        error = QStringLiteral("--auto-seat and --auto-watch exclude each other");
        return false;
    }
    // Counts every given option whose name begins with "credential", so any two of the credential
    // options together are refused.
    const auto ways = std::count_if(given.begin(), given.end(), [](const QString& name) {
        return name.startsWith(QLatin1String("credential"));
    });
    if (ways > 1) {
        error = QStringLiteral("give the credential one way: --credential-file, "
                               "--credential-stdin or --credential");
        return false;
    }
    if (given.contains(QStringLiteral("credential")))
        o->warnings << QStringLiteral("--credential shows the credential to every user of this "
                                      "machine; use --credential-file, --credential-stdin or "
                                      "VEXO_CREDENTIAL");
    if (!o->proxyPassword.isEmpty())
        o->warnings << QStringLiteral("--proxy shows the proxy password to every user of this "
                                      "machine; use VEXO_PROXY_PASSWORD");
    // Checked in this order; the first failing field's message is the one returned.
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("--server host"), o->serverHost},
        {QStringLiteral("--account"), o->account},
        {QStringLiteral("--credential"), o->credential},
        {QStringLiteral("--location"), o->location},
        {QStringLiteral("--proxy host"), o->proxyHost},
        {QStringLiteral("--proxy user"), o->proxyUser},
        {QStringLiteral("--proxy password"), o->proxyPassword},
    };
    for (const auto& [name, value] : fields) {
        if (!CheckField(name, value, error))
            return false;
    }
    // Written only after every check passes, so a refusal leaves the caller's options untouched.
    options = *o;
    return true;
}

namespace
{

// The first line, without its end.
QString FirstLine(QIODevice& in)
{
    QByteArray line = in.readLine(4096);
    // Every trailing CR and LF is stripped, so a line ending in CR LF or in LF alone gives the
    // same text.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const QString text = QString::fromUtf8(line);
    // The raw bytes are overwritten once converted, so the secret does not linger in this buffer.
    line.fill('\0');
    return text;
}

} // namespace

bool LoadHallSecrets(HallOptions& o, const QProcessEnvironment& environment, QIODevice& input,
                     QString& error)
{
    // The file wins over standard input, which wins over a credential already given; the
    // environment is read only when none of these gave one.
    if (!o.credentialFile.isEmpty()) {
        QFile file(o.credentialFile);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1: %2").arg(o.credentialFile, file.errorString());
            return false;
        }
        // Any group or other permission bit refuses the file; checked after opening, so a missing
        // file reports the open error instead.
        if (file.permissions() & others) {
            error = QStringLiteral("%1 may be read or written by others; make it private "
                                   "(chmod 600)")
                        .arg(o.credentialFile);
            return false;
        }
        o.credential = FirstLine(file);
    } else if (o.credentialFromStdin) {
        if (!input.isOpen() && !input.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read standard input");
            return false;
        }
        o.credential = FirstLine(input);
    } else if (o.credential.isEmpty()) {
        o.credential = environment.value(QStringLiteral("VEXO_CREDENTIAL"));
    }
    // Taken from the environment only when a proxy is used and no password came with the options.
    if (o.useProxy && o.proxyPassword.isEmpty())
        o.proxyPassword = environment.value(QStringLiteral("VEXO_PROXY_PASSWORD"));
    // Counted in UTF-8 bytes: 128 two-byte characters make 256 bytes and are refused.
    if (o.proxyPassword.toUtf8().size() > 255) {
        error = QStringLiteral("the proxy password is limited to 255 bytes");
        return false;
    }
    return CheckField(QStringLiteral("the credential"), o.credential, error) &&
           CheckField(QStringLiteral("the proxy password"), o.proxyPassword, error);
}

void BlankSecretArguments(int argc, char** argv)
{
    // Every argument after the program name is tested against both names, with one or two leading
    // dashes.
    for (int i = 1; i < argc; ++i) {
        for (const char* name : {"credential", "proxy"}) {
            const QByteArray arg(argv[i]);
            const QByteArray stripped = arg.startsWith("--") ? arg.mid(2) : arg.mid(1);
            if (!arg.startsWith('-'))
                continue;
            // For "--credential secret" the following argument is zeroed over its whole length.
            if (stripped == name && i + 1 < argc) {
                std::memset(argv[i + 1], 0, std::strlen(argv[i + 1]));
            } else if (stripped.startsWith(QByteArray(name) + '=')) {
                // keep covers the dashes, the name and '=': for "--proxy=x" it is 2 + 5 + 1 = 8,
                // so only the bytes after '=' are zeroed.
                const std::size_t keep = std::strlen(name) + (arg.size() - stripped.size()) + 1;
                std::memset(argv[i] + keep, 0, std::strlen(argv[i]) - keep);
            }
        }
    }
}

QStringList ClientArguments(const HallOptions& options, const QString& launchLine)
{
    // With TLS the trust comes first as its own --tls= argument, then the launch line.
    if (!options.serverTls)
        return {launchLine};
    return {QStringLiteral("--tls=") + options.serverTrust, launchLine};
}

QString BuildLaunchLine(const HallOptions& options, const QString& secretMarker)
{
    return LaunchLine(options, secretMarker);
}

QStringList LaunchSecrets(const HallOptions& options)
{
    // The credential is always listed, even when empty; the proxy password only when a proxy is
    // used and one is set.
    QStringList secrets{options.credential};
    if (options.useProxy && !options.proxyPassword.isEmpty())
        secrets << options.proxyPassword;
    return secrets;
}

QString BuildSpectatorLaunchLine(const HallOptions& options, const QString& host, quint16 port,
                                 quint32 table, const QString& secretMarker)
{
    HallOptions o = options;
    o.serverHost = host;
    o.serverPort = port;
    const QString player = LaunchLine(o, secretMarker);
    // The first five fields as a player's, then the table; with a proxy its five fields and
    // the table again, so the line never ends in "$".
    qsizetype at = 0;
    // at ends just past the fifth '$'. With account a, credential c, host h, port 1, location l
    // and table 7, no proxy gives "a$c$h$1$l$7"; a proxy at ph:1080 with user u and password p
    // gives "a$c$h$1$l$7$5$ph$1080$u$p$7".
    for (int i = 0; i < 5; ++i)
        at = player.indexOf(u'$', at) + 1;
    const QString number = QString::number(table);
    if (!o.useProxy)
        return player.left(at) + number;
    return player.left(at) + number + u'$' + player.mid(at) + number;
}

QString HallMessageName(quint32 msg, quint32 wParam, quint32 lParam)
{
    if (msg == WM_SYSCOMMAND) {
        // The low four bits of a system command's wParam are masked off before matching, so for
        // example 0xF122 is named as SC_RESTORE (0xF120).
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
    // Parameters are appended only when either is non-zero, so the common case stays a bare label.
    if (wParam != 0 || lParam != 0)
        name += QStringLiteral(" (wParam %1, lParam %2)").arg(wParam).arg(lParam);
    return name;
}

QString HallRequestName(quint32 code)
{
    // Codes without a label come back as the bare number.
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

} // namespace tolvane::hall
