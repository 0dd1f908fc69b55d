// The address the registry lists for a server: never a wildcard nobody can connect to.
#include "server/cluster/AdvertisedAddress.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::server::cluster;

TEST(AdvertisedAddress, GivenElseTheBindAddressElseAReachableAddressOfTheMachine)
{
    const QList<QHostAddress> machine{
        QHostAddress(QStringLiteral("127.0.0.1")),   QHostAddress(QStringLiteral("::1")),
        QHostAddress(QStringLiteral("fe80::1%2")),   QHostAddress(QStringLiteral("2001:db8::7")),
        QHostAddress(QStringLiteral("169.254.3.4")), QHostAddress(QStringLiteral("192.0.2.10"))};
    const QList<QHostAddress> v6only{QHostAddress(QStringLiteral("::1")),
                                     QHostAddress(QStringLiteral("2001:db8::7"))};
    const QList<QHostAddress> loopbackOnly{QHostAddress(QStringLiteral("127.0.0.1"))};
    struct Case {
        QString bind;
        QString advertise;
        QList<QHostAddress> local;
        QString expected;
        bool guessed;
    };
    for (const Case& k : std::vector<Case>{
             {"0.0.0.0", "games.example", machine, "games.example", false},
             {"127.0.0.1", {}, machine, "127.0.0.1", false},
             {"192.0.2.10", {}, machine, "192.0.2.10", false},
             {"0.0.0.0", {}, machine, "192.0.2.10", true},
             {"::", {}, machine, "192.0.2.10", true},
             {"::", {}, v6only, "2001:db8::7", true},
             {"0.0.0.0", {}, v6only, "127.0.0.1", true},
             {"::", {}, loopbackOnly, "127.0.0.1", true},
         }) {
        // Starting the flag at the opposite of the expected value means the following check only
        // passes if AdvertisedAddress wrote the flag in that case rather than leaving it
        // untouched.
        bool guessed = !k.guessed;
        EXPECT_EQ(AdvertisedAddress(QHostAddress(k.bind), k.advertise, k.local, &guessed),
                  k.expected)
            << qPrintable(k.bind) << " " << qPrintable(k.advertise);
        EXPECT_EQ(guessed, k.guessed) << qPrintable(k.bind);
    }
    // The machine's own list, whatever it holds, never yields a wildcard.
    bool guessed = false;
    // LocalAddresses() is the real machine's list, so only what holds for any list is checked: the
    // answer parses as an address and is not the IPv4 wildcard.
    const QString own =
        AdvertisedAddress(QHostAddress(QHostAddress::AnyIPv4), {}, LocalAddresses(), &guessed);
    EXPECT_FALSE(QHostAddress(own).isNull());
    EXPECT_NE(QHostAddress(own), QHostAddress(QHostAddress::AnyIPv4));
}
