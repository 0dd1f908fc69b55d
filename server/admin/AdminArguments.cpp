/*
 * Parses one command's own arguments into a list of plain arguments and a map of options. Flags
 * map to an empty value. number() and text() then read typed values from that map, so parse() must
 * run first. It runs once per object, because plain arguments accumulate across calls.
 */
#include "server/admin/AdminArguments.h"

#include "server/admin/Namespace.h"

namespace tolvane::server::admin
{

bool AdminArguments::parse(const QStringList& arguments, const QStringList& positional,
                           const QStringList& valued, const QStringList& flags, QString* error)
{
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // After "--", or for anything not starting with "--" (a single dash too), the argument
        // counts as plain.
        if (optionsEnded || !a.startsWith(QStringLiteral("--"))) {
            positional_ << a;
            continue;
        }
        if (a == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = a.mid(2);
        QString value;
        // "--since=7d" splits into the name "since" and the value "7d". Plain "--since" takes its
        // value from the next argument.
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        const bool inline_ = eq >= 0;
        if (inline_) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        // A repeat is refused whichever form each use took, so "--json --json" and "--since=1d
        // --since 2d" both fail.
        if (values_.contains(name)) {
            *error = QStringLiteral("--%1 given twice").arg(name);
            return false;
        }
        // A flag given with "=value" is not taken as a flag. Unless it is also a valued option, it
        // ends as an unknown option.
        if (flags.contains(name) && !inline_) {
            values_.insert(name, QString());
        } else if (valued.contains(name)) {
            if (!inline_) {
                if (i + 1 >= arguments.size()) {
                    *error = QStringLiteral("--%1 needs a value").arg(name);
                    return false;
                }
                // The next argument is consumed even if it begins with "--": "--since --json"
                // gives since the value "--json".
                value = arguments[++i];
            }
            values_.insert(name, value);
        } else {
            *error = QStringLiteral("unknown option --%1").arg(name);
            return false;
        }
    }
    // With positional {NAME}, no argument gives "missing NAME", and two give "unexpected argument"
    // naming the second.
    if (positional_.size() < positional.size()) {
        *error = QStringLiteral("missing %1").arg(positional[positional_.size()]);
        return false;
    }
    if (positional_.size() > positional.size()) {
        *error = QStringLiteral("unexpected argument '%1'").arg(positional_[positional.size()]);
        return false;
    }
    return true;
}

std::optional<long long> AdminArguments::number(const QString& option, long long low,
                                                long long high, QString* error) const
{
    if (!has(option)) {
        *error = QStringLiteral("--%1 is required").arg(option);
        return std::nullopt;
    }
    bool ok = false;
    const long long v = value(option).toLongLong(&ok);
    // With low 1 and high 10, "11", "3.5" and "x" all fail with the same message.
    if (!ok || v < low || v > high) {
        *error = QStringLiteral("--%1 takes a whole number from %2 to %3")
                     .arg(option)
                     .arg(low)
                     .arg(high);
        return std::nullopt;
    }
    return v;
}

std::optional<QString> AdminArguments::text(const QString& option, QString* error) const
{
    // An absent option reads as empty and gets the same message. Whitespace-only text is refused,
    // but accepted text is returned untrimmed.
    if (value(option).trimmed().isEmpty()) {
        *error = QStringLiteral("--%1 is required and may not be empty").arg(option);
        return std::nullopt;
    }
    return value(option);
}

} // namespace tolvane::server::admin
