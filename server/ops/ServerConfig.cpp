#include "server/ops/ServerConfig.h"

#include "server/ops/Namespace.h"
#include "server/ops/ServerOptions.h"

#include <QFile>

namespace tolvane::server::ops
{

namespace
{

// Options that act instead of serving, or name the file itself.
const QStringList NotInFile = {QStringLiteral("help"),
                               QStringLiteral("h"),
                               QStringLiteral("version"),
                               QStringLiteral("config"),
                               QStringLiteral("hash-credential"),
                               QStringLiteral("add-account")};

constexpr qint64 MaxFileBytes = 1 << 20;

QString StripComment(const QString& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('#') && (i == 0 || line[i - 1].isSpace()))
            return line.left(i);
    }
    return line;
}

std::optional<bool> Truth(const QString& value)
{
    const QString v = value.toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on") ||
        v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("off") ||
        v == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

const QStringList& ServerConfig::Changeable()
{
    static const QStringList keys = {
        QStringLiteral("max-connections"), QStringLiteral("max-per-address"),
        QStringLiteral("send-buffer"),     QStringLiteral("chat-burst"),
        QStringLiteral("stake"),           QStringLiteral("accounts")};
    return keys;
}

bool ServerConfig::load(const QString& path, QString* error)
{
    arguments_.clear();
    values_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read config file %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxFileBytes) {
        *error = QStringLiteral("config file %1 is larger than 1 MiB").arg(path);
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList flags;
    {
        QString ignored;
        ServerOptions::ParseArguments({QStringLiteral("tolvane-server")}, &ignored, &ignored,
                                      &flags);
    }
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = StripComment(lines[n]).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        auto fail = [&](const QString& why) {
            *error = QStringLiteral("%1:%2: %3: %4").arg(path).arg(n + 1).arg(key, why);
            return false;
        };
        if (eq < 0)
            return fail(QStringLiteral("expected 'key = value'"));
        if (key.isEmpty() || key.startsWith(QLatin1Char('-')))
            return fail(QStringLiteral("a key is an option name without its dashes"));
        if (NotInFile.contains(key))
            return fail(QStringLiteral("not allowed in a config file"));
        if (values_.contains(key))
            return fail(QStringLiteral("given twice"));
        QStringList lineArguments;
        if (flags.contains(key)) {
            const std::optional<bool> on = Truth(value);
            if (!on)
                return fail(QStringLiteral("needs true or false, not '%1'").arg(value));
            if (*on)
                lineArguments << QStringLiteral("--") + key;
        } else {
            lineArguments << QStringLiteral("--") + key << value;
        }
        QString why;
        QString help;
        bool unknown = false;
        if (!ServerOptions::ParseArguments(QStringList{QStringLiteral("tolvane-server")}
                                               << lineArguments,
                                           &why, &help, nullptr, &unknown))
            return fail(unknown ? QStringLiteral("unknown key") : why);
        values_.insert(key, value);
        arguments_ << lineArguments;
    }
    return true;
}

} // namespace tolvane::server::ops
