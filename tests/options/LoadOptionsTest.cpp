// The load generator's options: its rows, and what spans them (one server, on loopback).
#include "tools/loadgen/LoadOptions.h"

#include "options/TypedTable.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::loadgen;

TEST(LoadOptions, ChecksEachOptionAndThatTheLoadStaysOnThisMachine)
{
    struct Case {
        QStringList arguments;
        QString error; // empty: parsed
    };
    // The cases require exactly one of --server-program and --connect and a numeric loopback
    // address (the bracketed IPv6 form is refused, bare ::1 parses). They also cap --connections
    // at 20000, need --server-pid above 0, and refuse server-only options alongside --connect.
    const Case cases[] = {
        {{"--server-program", "/bin/server", "--scrape-every", "5", "--connections", "10000"}, {}},
        {{"--connect", "127.0.0.1:6000", "--server-pid", "12", "--think", "0"}, {}},
        {{"--connect", "[::1]:6000"}, "--connect needs HOST:PORT with a numeric address"},
        {{"--connect", "::1:6000"}, {}},
        {{}, "give either --server-program or --connect"},
        {{"--server-program", "s", "--connect", "127.0.0.1:1"},
         "give either --server-program or --connect"},
        {{"--connect", "10.0.0.1:5"}, "the server must be on a loopback address"},
        {{"--connect", "localhost:5"},
         "--connect needs HOST:PORT with a numeric address, not 'localhost:5'"},
        {{"--connect", "127.0.0.1:1", "--scrape-every", "5"},
         "--scrape-every needs --server-program"},
        {{"--server-program", "s", "--connections", "20001"},
         "--connections needs a whole number from 1 to 20000, not '20001'"},
        {{"--connect", "127.0.0.1:1", "--server-pid", "0"},
         "--server-pid needs a process id, not '0'"},
        {{"--server-program", "s", "extra"}, "unexpected argument: extra"},
        {{"--server-program", "s", "--crash", "--journal"}, {}},
        {{"--connect", "127.0.0.1:1", "--crash"},
         "--files, --journal and --crash need --server-program"},
    };
    for (const Case& c : cases) {
        QString error;
        QString text;
        const std::optional<LoadOptions> o =
            LoadOptions::Parse(QStringList{"tolvane-loadgen"} + c.arguments, &error, &text);
        const std::string name = c.arguments.join(' ').toStdString();
        // An empty expected error is a prefix of any text, so the has_value check below is what
        // separates parsed cases from failed ones.
        EXPECT_TRUE(error.startsWith(c.error)) << name << ": " << error.toStdString();
        EXPECT_EQ(o.has_value(), c.error.isEmpty()) << name;
        // Every parse that succeeds has a loopback address.
        if (o)
            EXPECT_TRUE(o->address.isLoopback()) << name;
    }
    QString error;
    QString text;
    // --help yields no options; the help text comes back through text, not as an error.
    EXPECT_FALSE(LoadOptions::Parse({"tolvane-loadgen", "--help"}, &error, &text));
    EXPECT_EQ(text, LoadOptions::Help());
    EXPECT_TRUE(text.startsWith("Usage: tolvane-loadgen [options]\n"));
}
