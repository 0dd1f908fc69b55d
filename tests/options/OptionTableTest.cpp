// The option table on a record of its own: a command line and a config file parsed by the rows,
// the errors they give, --help and the man page's list written from the same rows, and a reload.
#include "options/ConfigFile.h"
#include "options/OptionBuilders.h"
#include "options/TypedTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::options;

namespace
{

// The record the table parses into; its member defaults are what a parse with no arguments must
// return, and == compares every field.
struct Record {
    int count = 3;
    quint16 port = 80;
    bool loud = false;
    QString name = QStringLiteral("anon");
    QString path;
    std::optional<quint64> seed;
    QString host;
    int hostPort = 0;
    QString code;
    bool operator==(const Record&) const = default;
};

// Splits at the last colon: "h:9" gives host "h" and port 9. "h" (colon index -1) and ":9" (colon
// at 0) fail the colon > 0 test, as does a port that is not a number.
bool ParsePeer(Record& r, const QString& value)
{
    const qsizetype colon = value.lastIndexOf(u':');
    bool ok = false;
    r.hostPort = value.mid(colon + 1).toInt(&ok);
    r.host = value.left(colon);
    return colon > 0 && ok;
}

const TypedTable<Record>& Table()
{
    // Built on first call and shared by every test. count is the only reloadable row, and path is
    // refused in config files. seed shows "random" as its default, and code is secret, so its
    // errors leave out the value. name's description begins with '.', which the man page must
    // escape.
    static const TypedTable<Record> table(
        Program{QStringLiteral("sample"), QStringLiteral("A program with options."),
                QStringLiteral("sample 1.0"), QStringLiteral("That is all."),
                QStringLiteral("reloads")},
        {
            Integer<Record>("count", "N", &Record::count, 1, 10, "How many; see --loud.")
                .reloadable(),
            Integer<Record>("port", "N", &Record::port, 0, 65535, "A port."),
            Flag<Record>("loud", &Record::loud, "Say more."),
            Text<Record>("name", "NAME", &Record::name, ".A name", "a name",
                         [](const QString& v) { return !v.isEmpty(); }),
            Text<Record>("path", "FILE", &Record::path, "Not for the file.").commandLineOnly(),
            Unsigned<Record>("seed", "N", &Record::seed, "Any seed.").defaults("random"),
            Custom<Record>("peer", "HOST:PORT", Kind::Custom, "HOST:PORT", "Where to.", ParsePeer),
            Text<Record>("code", "TEXT", &Record::code, "Kept quiet.", "at most 3 characters",
                         [](const QString& v) { return v.size() <= 3; })
                .secret(),
        });
    return table;
}

// A default Record with one change applied, so each case states only what differs.
Record With(void (*change)(Record&))
{
    Record r;
    change(r);
    return r;
}

} // namespace

TEST(OptionTable, ParsesTheCommandLineByItsRows)
{
    struct Case {
        QStringList arguments;
        Record want;
        QString error; // empty: parsed
    };
    // The last value given wins (--count 2 then 5 gives 5), and seed takes the full 64-bit
    // maximum. Each error names the option and, except for the secret code, repeats the value.
    const Case cases[] = {
        {{}, Record{}, {}},
        {{"--count", "7"}, With([](Record& r) { r.count = 7; }), {}},
        {{"--count=7", "--port", "0"}, With([](Record& r) { r.count = 7, r.port = 0; }), {}},
        {{"--count", "2", "--count", "5"}, With([](Record& r) { r.count = 5; }), {}},
        {{"--loud", "--name", "bo"}, With([](Record& r) { r.loud = true, r.name = "bo"; }), {}},
        {{"--seed", "18446744073709551615"},
         With([](Record& r) { r.seed = 18446744073709551615ULL; }),
         {}},
        {{"--peer", "h:9"}, With([](Record& r) { r.host = "h", r.hostPort = 9; }), {}},
        {{"--count", "0"}, {}, "--count needs a whole number from 1 to 10, not '0'"},
        {{"--count", "11"}, {}, "--count needs a whole number from 1 to 10, not '11'"},
        {{"--count", "x"}, {}, "--count needs a whole number from 1 to 10, not 'x'"},
        {{"--port", "65536"}, {}, "--port needs a whole number from 0 to 65535, not '65536'"},
        {{"--seed", "-1"}, {}, "--seed needs a whole number, not '-1'"},
        {{"--name", ""}, {}, "--name needs a name, not ''"},
        {{"--peer", "h"}, {}, "--peer needs HOST:PORT, not 'h'"},
        {{"--code", "abcd"}, {}, "--code needs at most 3 characters"},
        {{"--count"}, {}, "Missing value after '--count'."},
        {{"--frob"}, {}, "Unknown option 'frob'."},
        {{"stray"}, {}, "unexpected argument: stray"},
    };
    for (const Case& c : cases) {
        QString error;
        QString text;
        const std::optional<Record> r =
            Table().parse(QStringList{"sample"} + c.arguments, &error, &text);
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(error, c.error) << name;
        // An ordinary parse returns no text; only help, version and man output fill it.
        EXPECT_TRUE(text.isEmpty()) << name;
        EXPECT_EQ(r.has_value(), c.error.isEmpty()) << name;
        if (r)
            EXPECT_TRUE(*r == c.want) << name;
    }
}

TEST(OptionTable, AnswersHelpVersionAndTheManPageWithoutParsingTheRest)
{
    struct Case {
        QStringList arguments;
        QString starts;
    };
    // "-h --count 99" still gives the help, so the out-of-range 99 is never checked. Every case
    // returns no record and no error.
    const Case cases[] = {
        {{"--help"}, "Usage: sample [options]\nA program with options.\n\nOptions:\n"},
        {{"-h", "--count", "99"}, "Usage: sample [options]\n"},
        {{"--version"}, "sample 1.0\n"},
        {{"--help-man"}, ".TP\n\\fB\\-\\-count\\fR \\fIN\\fR\n"},
    };
    for (const Case& c : cases) {
        QString error;
        QString text;
        EXPECT_FALSE(Table().parse(QStringList{"sample"} + c.arguments, &error, &text));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(text.startsWith(c.starts)) << text.toStdString();
    }
}

// Every row shows in --help and the man page with its value, range, default and reload note,
// the hidden --help-man in neither.
TEST(OptionTable, WritesHelpAndTheManPageFromTheRows)
{
    const QString help = Table().helpText();
    EXPECT_TRUE(help.contains("  --count N                   How many; see --loud. (1..10, "
                              "default 3, reloads)\n"))
        << help.toStdString();
    EXPECT_TRUE(help.contains("  --seed N                    Any seed. (default random)\n"));
    EXPECT_TRUE(help.contains("  -h, --help                  Print the options and exit.\n"));
    EXPECT_TRUE(help.endsWith("\nThat is all.\n"));
    EXPECT_FALSE(help.contains("help-man"));

    const QString man = Table().manOptions();
    // One .TP entry for each row plus --help and --version; --help-man itself gets none.
    EXPECT_EQ(man.count(".TP\n"), qsizetype(Table().rowCount()) + 2); // and --help, --version
    EXPECT_TRUE(
        man.contains(".TP\n\\fB\\-\\-count\\fR \\fIN\\fR\nHow many; see \\fB\\-\\-loud\\fR. "
                     "(1..10, default 3, reloads)\n"))
        << man.toStdString();
    // A line starting with '.' would be read as a troff request, so the ".A name" description gets
    // a \& prefix.
    EXPECT_TRUE(man.contains("\n\\&.A name (default anon)\n")) << "a line may not start a request";
    EXPECT_TRUE(man.contains(".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n"));
    EXPECT_FALSE(man.contains("help\\-man"));
}

TEST(OptionTable, ReadsAConfigFileLineByLineAsTheOptionsItNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sample.conf");
    struct Case {
        QByteArray text;
        QString error; // after "FILE:"; empty: read
        QStringList arguments;
    };
    // Each file becomes the arguments it names: "yes" gives a bare --loud and "off" gives nothing.
    // A comment after the value is dropped, yet the '#' in "a#b" stays. Errors give the line
    // number and the key.
    const Case cases[] = {
        {"# settings\n\ncount = 4   # of them\nloud = yes\nname = a#b\n",
         {},
         {"--count", "4", "--loud", "--name", "a#b"}},
        {"loud = off\nseed=7\n", {}, {"--seed", "7"}},
        {"count = 11\n", "1: count: --count needs a whole number from 1 to 10, not '11'", {}},
        {"\nfrob = 1\n", "2: frob: unknown key", {}},
        {"count 4\n", "1: count 4: expected 'key = value'", {}},
        {"--count = 4\n", "1: --count: a key is an option name without its dashes", {}},
        {"path = x\n", "1: path: not allowed in a config file", {}},
        {"h = true\n", "1: h: not allowed in a config file", {}},
        {"help-man = true\n", "1: help-man: not allowed in a config file", {}},
        {"count = 1\ncount = 2\n", "2: count: given twice", {}},
        {"loud = maybe\n", "1: loud: needs true or false, not 'maybe'", {}},
        {"port =\n", "1: port: --port needs a whole number from 0 to 65535, not ''", {}},
        {"code = abcd\n", "1: code: --code needs at most 3 characters", {}},
    };
    for (const Case& c : cases) {
        // The same path is rewritten for each case, truncating the previous text.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        ConfigFile file;
        QString error;
        EXPECT_EQ(file.load(Table(), path, &error), c.error.isEmpty()) << c.text.constData();
        // Errors are reported as path, colon, then the line-numbered message.
        EXPECT_EQ(error, c.error.isEmpty() ? QString() : path + ':' + c.error);
        EXPECT_EQ(file.arguments(), c.arguments) << c.text.constData();
    }
    ConfigFile file;
    QString error;
    // A file that cannot be read fails with its own message rather than a line error.
    EXPECT_FALSE(file.load(Table(), dir.filePath("missing.conf"), &error));
    EXPECT_TRUE(error.startsWith("cannot read config file ")) << error.toStdString();
}

TEST(OptionTable, AReloadTakesTheReloadableOptionsOnly)
{
    EXPECT_EQ(Table().reloadable(), QStringList{"count"});
    QString error;
    QString text;
    const std::optional<Record> fresh =
        Table().parse({"sample", "--count", "9", "--port", "1", "--loud"}, &error, &text);
    ASSERT_TRUE(fresh);
    Record running;
    // Copies only the reloadable fields: count becomes 9, while the fresh port 1 and loud are not
    // taken.
    Table().takeReloadable(running, *fresh);
    EXPECT_TRUE(running == With([](Record& r) { r.count = 9; }));
}
