/*
 * Reads a config file whole and checks it line by line against an option table, building both the
 * accepted entries and the equivalent command-line arguments. Each line is stripped of its comment
 * and blanks, split at its first '=', and judged by CheckLine, which also turns a flag's value
 * into true or false. The first bad line clears both outputs and sets the error, so a failed load
 * leaves nothing behind.
 */
#include "options/ConfigFile.h"

#include "options/Namespace.h"

#include <QFile>
#include <optional>

namespace tolvane::options
{

namespace
{

// '#' starts a comment only at the line start or after whitespace: "port = 80 # web" keeps "port =
// 80 ", while "a#b" is kept whole.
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
    // Case is ignored, so "Yes" and "OFF" both count.
    const QString v = value.toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("on") ||
        v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("off") ||
        v == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// Why one line's key and value are refused; empty when they are good. A flag's value comes back
// as true or false.
QString CheckLine(const OptionTable& table, const QString& key, QString& value,
                  const std::vector<ConfigFile::Entry>& earlier)
{
    // "--port" is refused here; the key is written as "port".
    if (key.isEmpty() || key.startsWith(QLatin1Char('-')))
        return QStringLiteral("a key is an option name without its dashes");
    // find matches the long name or any alias.
    const std::optional<std::size_t> row = table.find(key);
    if (!row)
        return QStringLiteral("unknown key");
    const OptionSpec& spec = table.specs()[*row];
    // Rows marked command-line only, such as the built-in actions, are refused.
    if (!spec.fileAllowed)
        return QStringLiteral("not allowed in a config file");
    // Compares against the lines already accepted in this file.
    for (const ConfigFile::Entry& e : earlier) {
        if (e.key == key)
            return QStringLiteral("given twice");
    }
    if (spec.isFlag()) {
        const std::optional<bool> on = Truth(value);
        if (!on)
            return QStringLiteral("needs true or false, not '%1'").arg(value);
        // Normalised so load only has to test for "true" when it builds the arguments.
        value = *on ? QStringLiteral("true") : QStringLiteral("false");
        return {};
    }
    return table.check(*row, value);
}

} // namespace

bool ConfigFile::load(const OptionTable& table, const QString& path, QString* error)
{
    // Cleared first, so a second load never mixes with an earlier one.
    entries_.clear();
    arguments_.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read config file %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > MaxBytes) {
        *error = QStringLiteral("config file %1 is larger than 1 MiB").arg(path);
        return false;
    }
    // Splitting at '\n' leaves a '\r' from CRLF lines, which trimmed() later removes.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = StripComment(lines[n]).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Without '=' the whole line stands as the key, only to name it in the error.
        const QString key = eq < 0 ? line : line.left(eq).trimmed();
        QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        const QString why = eq < 0 ? QStringLiteral("expected 'key = value'")
                                   : CheckLine(table, key, value, entries_);
        if (!why.isEmpty()) {
            *error = QStringLiteral("%1:%2: %3: %4").arg(path).arg(n + 1).arg(key, why);
            entries_.clear();
            arguments_.clear();
            return false;
        }
        entries_.push_back({key, value});
        // find cannot fail here because CheckLine already found the key.
        const OptionSpec& spec = table.specs()[*table.find(key)];
        // Arguments use the long name even when the file used an alias; a false flag adds nothing.
        if (!spec.isFlag())
            arguments_ << QStringLiteral("--") + spec.name << value;
        else if (value == QLatin1String("true"))
            arguments_ << QStringLiteral("--") + spec.name;
    }
    return true;
}

} // namespace tolvane::options
