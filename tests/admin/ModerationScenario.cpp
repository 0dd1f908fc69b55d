/*
 * Runs each moderation command of tolvane-admin on one database and checks through a seated client
 * that its effect reaches the player. Each step runs the tool through Admin, then waits for the
 * matching chat line with Told. Mute and unmute are retried with Say until the server has picked
 * the change up. Kick and ban close the connection, so the later steps log in on fresh clients.
 */
#include "ModerationScenario.h"

#include "AdminRun.h"
#include "HandPlayer.h"
#include "ScriptedClient.h"
#include "wire/ClientMessages.h"
#include "wire/Commands.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace
{

// Servers look every 2 s (PostgreSQL tells them at once); a generous deadline, never a sleep.
constexpr int Reach = 15000;

// Returns true only if the packet waitFor hands back is a chat packet; packets of other commands,
// and chat lines without part, do not satisfy the predicate.
bool Told(ScriptedClient& client, const QString& part, int timeoutMs = Reach)
{
    const Packet p = client.waitFor(
        [&](const Packet& packet) {
            const auto chat =
                packet.CommandCode() == wire::CmdChat ? wire::DecodeChat(packet) : std::nullopt;
            return chat && chat->text.contains(part);
        },
        timeoutMs);
    return p.CommandCode() == wire::CmdChat;
}

// Prepends --db so each call works on the same store the servers use.
AdminResult Admin(const QString& database, QStringList arguments)
{
    return RunAdmin(QStringList{QStringLiteral("--db"), database} + arguments);
}

// Sends a chat line under the client's own seat flag, as a seated player would.
void Say(ScriptedClient& client, const QString& text)
{
    wire::Chat line;
    line.seatFlag = std::uint8_t(client.ownFlag());
    line.text = text;
    client.send(wire::EncodeChat(line));
}

} // namespace

void CheckModerationReachesSeatedPlayer(const QString& database, quint16 port)
{
    ScriptedClient client;
    HandPlayer mallory(client);
    ASSERT_EQ(mallory.join(port, "mallory"), 1);

    AdminResult r = Admin(database, {QStringLiteral("notice"), QStringLiteral("十分钟后维护")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(Told(client, QStringLiteral("十分钟后维护"))) << "the notice did not arrive";

    // Muted: the line is not relayed; the sender is told until when. Until the server has seen
    // the mute, a line comes back relayed, so the player keeps trying.
    r = Admin(database,
              {QStringLiteral("mute"), QStringLiteral("mallory"), QStringLiteral("--minutes"),
               QStringLiteral("30"), QStringLiteral("--reason"), QStringLiteral("spam")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    bool muted = false;
    // Each try waits up to a second for a chat line containing the mute text; a relayed line does
    // not match, so the loop keeps sending until the deadline.
    for (QDeadlineTimer deadline(Reach); !muted && !deadline.hasExpired();) {
        Say(client, QStringLiteral("buy gold"));
        muted = Told(client, QStringLiteral("禁言"), 1000);
    }
    EXPECT_TRUE(muted) << "the mute did not arrive";
    r = Admin(database, {QStringLiteral("unmute"), QStringLiteral("mallory")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    bool relayed = false;
    // Unmute counts as arrived once the player's own line comes back relayed; each try ends after
    // a second without it.
    for (QDeadlineTimer deadline(Reach); !relayed && !deadline.hasExpired();) {
        Say(client, QStringLiteral("sorry"));
        relayed = Told(client, QStringLiteral("sorry"), 1000);
    }
    EXPECT_TRUE(relayed) << "the unmute did not arrive";

    // Kicked: told why, and the connection closes; the account may come back.
    r = Admin(database, {QStringLiteral("kick"), QStringLiteral("mallory"),
                         QStringLiteral("--reason"), QStringLiteral("cool off")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(Told(client, QStringLiteral("cool off")));
    // The kick must also close the connection, not only send its reason.
    EXPECT_TRUE(client.waitForDisconnect(Reach));

    ScriptedClient again;
    HandPlayer back(again);
    // A fresh client shows a kick does not bar the account, and the ban below needs it seated
    // again.
    ASSERT_EQ(back.join(port, "mallory"), 1);
    // Banned while seated: told, let go, and refused (3) at the next login until unbanned.
    r = Admin(database,
              {QStringLiteral("ban"), QStringLiteral("mallory"), QStringLiteral("--minutes"),
               QStringLiteral("60"), QStringLiteral("--reason"), QStringLiteral("cheating")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(Told(again, QStringLiteral("cheating")));
    EXPECT_TRUE(again.waitForDisconnect(Reach));
    {
        ScriptedClient c;
        HandPlayer refused(c);
        EXPECT_EQ(refused.join(port, "mallory"), 3);
    }
    // The JSON listing of bans must carry the ban's reason as a quoted string.
    r = Admin(database, {QStringLiteral("--json"), QStringLiteral("bans")});
    EXPECT_TRUE(r.out.contains("\"cheating\"")) << r.out.constData();
    ASSERT_EQ(Admin(database, {QStringLiteral("unban"), QStringLiteral("mallory")}).status, 0);
    ScriptedClient last;
    HandPlayer welcome(last);
    EXPECT_EQ(welcome.join(port, "mallory"), 1);
}
