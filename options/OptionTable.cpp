/*
 * Holds the program's own option rows followed by built-in actions: help (alias h), version only
 * when the program has a version string, and a hidden help-man. rowCount_ marks where the
 * program's rows end, so scan reports values only for those and turns a built-in action into the
 * text to print. scan hands every spec to QCommandLineParser and returns either an error, action
 * text, or the rows given with their values. check turns a rejected value into the message used on
 * the command line and in config files.
 */
#include "options/OptionTable.h"

#include "options/Namespace.h"
#include "options/OptionText.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace tolvane::options
{

namespace
{

// Actions are flags that a config file may not set.
OptionSpec Action(const QString& name, const QString& help)
{
    OptionSpec spec{name, {}, help, Kind::Flag};
    spec.fileAllowed = false;
    return spec;
}

} // namespace

// rowCount_ counts only the program's rows, taken before the built-ins are appended, so any index
// below it is one of the program's.
OptionTable::OptionTable(Program program, std::vector<OptionSpec> specs)
    : program_(std::move(program)), specs_(std::move(specs)), rowCount_(specs_.size())
{
    OptionSpec help = Action(QStringLiteral("help"), QStringLiteral("Print the options and exit."));
    help.aliases << QStringLiteral("h");
    specs_.push_back(help);
    if (!program_.version.isEmpty())
        specs_.push_back(
            Action(QStringLiteral("version"), QStringLiteral("Print the version and exit.")));
    OptionSpec man = Action(QStringLiteral("help-man"),
                            QStringLiteral("Print the man page's list of options and exit."));
    man.hidden = true;
    specs_.push_back(man);
}

OptionTable::~OptionTable() = default;

// Linear search over every name including aliases; the first row that answers wins.
std::optional<std::size_t> OptionTable::find(const QString& name) const
{
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        if (specs_[i].names().contains(name))
            return i;
    }
    return std::nullopt;
}

OptionTable::Scan OptionTable::scan(const QStringList& arguments) const
{
    QCommandLineParser parser;
    // With singleDashWords "-port" reads as the long option; otherwise "-abc" reads as -a -b -c.
    parser.setSingleDashWordOptionMode(program_.singleDashWords
                                           ? QCommandLineParser::ParseAsLongOptions
                                           : QCommandLineParser::ParseAsCompactedShortOptions);
    // options[i] pairs with specs_[i]; the loop below relies on that index match.
    std::vector<QCommandLineOption> options;
    options.reserve(specs_.size());
    for (const OptionSpec& spec : specs_) {
        options.emplace_back(spec.names(), spec.help, spec.valueName);
        [[maybe_unused]] const bool added = parser.addOption(options.back());
        // A repeated name makes addOption fail; the assert catches it only in debug builds.
        Q_ASSERT_X(added, "OptionTable", "an option name given twice");
    }
    Scan scan;
    if (!parser.parse(arguments)) {
        scan.error = parser.errorText();
        return scan;
    }
    if (!parser.positionalArguments().isEmpty()) {
        scan.error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return scan;
    }
    for (std::size_t i = 0; i < specs_.size(); ++i) {
        if (!parser.isSet(options[i]))
            continue;
        const QString& name = specs_[i].name;
        // A given flag reads as "true"; a repeated option keeps its last value, so "--port 1
        // --port 2" yields 2.
        if (i < rowCount_)
            scan.given.emplace_back(i, specs_[i].isFlag() ? QStringLiteral("true")
                                                          : parser.values(options[i]).constLast());
        else if (name == QLatin1String("help"))
            scan.text = helpText();
        else if (name == QLatin1String("version") && scan.text.isEmpty())
            scan.text = program_.version + u'\n';
        else if (scan.text.isEmpty())
            scan.text = manOptions();
    }
    return scan;
}

QString OptionTable::check(std::size_t row, const QString& value) const
{
    if (accepts(row, value))
        return {};
    const OptionSpec& spec = specs_[row];
    QString error = QStringLiteral("--%1 needs %2").arg(spec.name, spec.needs);
    // A secret option's value is never echoed back in the message.
    if (!spec.secret)
        error += QStringLiteral(", not '%1'").arg(value);
    return error;
}

QStringList OptionTable::reloadable() const
{
    QStringList names;
    // Built-in actions are never reloadable, so only the program's rows are looked at.
    for (std::size_t i = 0; i < rowCount_; ++i) {
        if (specs_[i].reloadable)
            names << specs_[i].name;
    }
    return names;
}

QString OptionTable::helpText() const
{
    // Passed every spec, the built-in actions included.
    return HelpText(program_, specs_);
}

QString OptionTable::manOptions() const
{
    return ManOptions(program_, specs_);
}

} // namespace tolvane::options
