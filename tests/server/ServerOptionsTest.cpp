// The server's option table: every row fills a member of its own, the values only the server
// has (addresses, the metrics endpoint, host names), the config file and the command line
// agreeing on every option, and a reload taking exactly the rows marked reloadable.
#include "server/ops/ServerOptions.h"

#include "options/TypedTable.h"
#include "server/ops/ServerConfig.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::options;
using namespace tolvane::server::ops;

namespace
{

// The command line that gives the row its example value.
QStringList ExampleArguments(const OptionSpec& spec)
{
    QStringList arguments{QStringLiteral("--") + spec.name};
    if (!spec.isFlag())
        arguments << spec.example;
    return arguments;
}

std::optional<ServerOptions> Parsed(const QStringList& arguments, QString* error)
{
    QString help;
    return ServerOptions::ParseArguments(QStringList{"tolvane-server"} + arguments, error, &help);
}

} // namespace

// Each row's example parses to a record unlike the defaults and unlike every other row's, so no
// two rows fill one member and none fills nothing; one past an integer's range is refused.
TEST(ServerOptions, EveryRowFillsAMemberOfItsOwn)
{
    const auto& rows = ServerOptions::Table().rows();
    std::vector<ServerOptions> filled;
    for (const Option<ServerOptions>& row : rows) {
        const OptionSpec& spec = row.spec;
        ASSERT_FALSE(spec.example.isEmpty()) << spec.name.toStdString();
        QString error;
        const std::optional<ServerOptions> o = Parsed(ExampleArguments(spec), &error);
        ASSERT_TRUE(o) << spec.name.toStdString() << ": " << error.toStdString();
        EXPECT_FALSE(*o == ServerOptions{}) << spec.name.toStdString();
        for (std::size_t i = 0; i < filled.size(); ++i)
            EXPECT_FALSE(*o == filled[i])
                << spec.name.toStdString() << " and " << rows[i].spec.name.toStdString();
        filled.push_back(*o);
        if (spec.kind == Kind::Integer && !spec.range.isEmpty()) {
            const qint64 high = spec.range.section(QStringLiteral(".."), 1).toLongLong();
            const QString over = QString::number(high + 1);
            EXPECT_FALSE(Parsed({"--" + spec.name, over}, &error));
            EXPECT_EQ(error, QStringLiteral("--%1 needs a whole number from %2, not '%3'")
                                 .arg(spec.name, QString(spec.range).replace("..", " to "), over));
        }
    }
}

TEST(ServerOptions, TakesTheValuesOnlyTheServerHas)
{
    struct Case {
        QStringList arguments;
        QString error; // empty: parsed
        std::function<bool(const ServerOptions&)> holds;
    };
    const Case cases[] = {
        {{"--bind", "::"}, {}, [](auto& o) { return o.bind == QHostAddress::AnyIPv6; }},
        {{"--bind", "nowhere"}, "--bind needs an IP address, not 'nowhere'", {}},
        {{"--metrics", "9464"},
         {},
         [](auto& o) {
             return o.metricsAddress == QHostAddress::LocalHost && o.metricsPort == 9464;
         }},
        {{"--metrics", "[::1]:0"},
         {},
         [](auto& o) {
             return o.metricsAddress == QHostAddress::LocalHostIPv6 && o.metricsPort == 0;
         }},
        {{"--metrics", "127.0.0.1:70000"},
         "--metrics needs ADDRESS:PORT or PORT, not '127.0.0.1:70000'",
         {}},
        {{"--metrics", "host:80"}, "--metrics needs ADDRESS:PORT or PORT, not 'host:80'", {}},
        {{"--advertise", "game-1.example"},
         {},
         [](auto& o) { return o.advertise == "game-1.example"; }},
        {{"--advertise", "host$name"},
         "--advertise needs a host name or address of 1..47 letters, digits, '.', '-', '_' or "
         "':', not 'host$name'",
         {}},
        {{"--advertise", QString(48, 'a')}, "--advertise needs", {}},
        {{"--web-url", "http://x/#top"}, {}, [](auto& o) { return o.webUrl == "http://x/#top"; }},
        {{"--web-url", QString(101, 'u')}, "--web-url needs at most 100 single-byte", {}},
        {{"--web-url", "网页"}, "--web-url needs at most 100 single-byte", {}},
        {{"--server-id", QString(65, 'i')}, "--server-id needs 1..64 characters", {}},
        {{"--db", ""}, "--db needs a file or a postgresql:// address, not ''", {}},
        {{"--config", ""}, "--config needs a file, not ''", {}},
        {{"--seed", "0"}, {}, [](auto& o) { return o.seed == 0u; }},
        {{"--start-coins", "0"}, "--start-coins needs a whole number from 1 to 1000000000000", {}},
        {{"--accounts", ""}, {}, [](auto& o) { return o.accountsFile.isEmpty(); }},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<ServerOptions> o = Parsed(c.arguments, &error);
        const std::string name = c.arguments.join(' ').left(60).toStdString();
        EXPECT_TRUE(error.startsWith(c.error)) << name << ": " << error.toStdString();
        EXPECT_EQ(o.has_value(), c.error.isEmpty()) << name;
        if (o && c.holds)
            EXPECT_TRUE(c.holds(*o)) << name;
    }
}

// A file that sets every option a file may set gives the record the command line gives.
TEST(ServerOptions, TheConfigFileAndTheCommandLineAgreeOnEveryOption)
{
    QTemporaryDir dir;
    QByteArray text;
    QStringList arguments;
    for (const Option<ServerOptions>& row : ServerOptions::Table().rows()) {
        if (!row.spec.fileAllowed)
            continue;
        text +=
            (row.spec.name + " = " + (row.spec.isFlag() ? "on" : row.spec.example) + "\n").toUtf8();
        arguments << ExampleArguments(row.spec);
    }
    QFile file(dir.filePath("server.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    ServerConfig config;
    QString error;
    ASSERT_TRUE(config.load(file.fileName(), &error)) << error.toStdString();
    const std::optional<ServerOptions> fromFile = Parsed(config.arguments(), &error);
    const std::optional<ServerOptions> fromLine = Parsed(arguments, &error);
    ASSERT_TRUE(fromFile && fromLine) << error.toStdString();
    EXPECT_TRUE(*fromFile == *fromLine);
}

// What a reload takes is what the table marks reloadable, and that is what the server has always
// taken while running: the TLS certificate and key, limits, chat burst, stake and sign-up. Never
// the accounts file: a reload is the log-rotation signal, and must not bring back credentials
// tolvane-admin removed.
TEST(ServerOptions, AReloadTakesExactlyTheReloadableOptions)
{
    EXPECT_EQ(ServerConfig::Changeable(),
              (QStringList{"tls-cert", "tls-key", "stake", "chat-burst", "send-buffer",
                           "max-connections", "max-per-address", "signup", "signup-plain",
                           "signups-per-address", "signups-per-minute"}));
    for (const Option<ServerOptions>& row : ServerOptions::Table().rows()) {
        if (!row.spec.fileAllowed)
            continue;
        QString error;
        const std::optional<ServerOptions> fresh = Parsed(ExampleArguments(row.spec), &error);
        ASSERT_TRUE(fresh) << error.toStdString();
        ServerOptions running;
        running.takeReloadable(*fresh);
        EXPECT_EQ(running == *fresh, row.spec.reloadable) << row.spec.name.toStdString();
        EXPECT_EQ(running == ServerOptions{}, !row.spec.reloadable) << row.spec.name.toStdString();
    }
}

// The shipped config names every option a file may set (set, or commented out with its
// default), so an operator finds each one where the service reads them, and no key that is
// gone.
TEST(ServerOptions, TheShippedConfigNamesEveryOptionAFileMaySet)
{
    QFile file(qEnvironmentVariable("TOLVANE_SOURCE_DIR") +
               QStringLiteral("/server/examples/server.conf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    QStringList keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^#?([a-z0-9-]+) = ")).match(QString::fromUtf8(line));
        if (m.hasMatch())
            keys << m.captured(1);
    }
    QStringList options;
    for (const Option<ServerOptions>& row : ServerOptions::Table().rows()) {
        if (row.spec.fileAllowed && !row.spec.hidden) {
            options << row.spec.name;
            EXPECT_TRUE(keys.contains(row.spec.name)) << row.spec.name.toStdString();
        }
    }
    for (const QString& key : keys)
        EXPECT_TRUE(options.contains(key)) << "not an option: " << key.toStdString();
}
