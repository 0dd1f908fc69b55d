// The public view of a bot table: what a watcher reads is what every seat reads, minus every card
// still in a hand.
#include "server/table/PublicView.h"

#include "server/base/ServerLog.h"
#include "server/table/CardDeck.h"
#include "server/table/GameTable.h"
#include "wire/ClientMessages.h"
#include "wire/Messages.h"
#include "wire/ServerMessages.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace tolvane;
using namespace tolvane::server::base;
using namespace tolvane::server::table;

using wire::Packet;

namespace
{

bool SameBytes(const Packet& a, const Packet& b)
{
    // The session token is the connection's, not the table's.
    return std::equal(a.bytes.begin(), a.bytes.begin() + wire::TokenOffset, b.bytes.begin());
}

} // namespace

TEST(PublicView, ABotTableShowsPlaysAndCountsButNoCardInAHand)
{
    ServerLog::SetEnabled(false);
    GameTable::Settings s;
    s.botDelayMs = 0;
    s.graceMs = 0;
    s.gameOverAfterHands = 2;
    s.gameOverText = QStringLiteral("测试结束");
    GameTable table(1, s, 7);
    std::vector<Packet> seatZero;
    std::vector<Packet> watched;
    int turnsChecked = 0;
    QObject::connect(&table, &GameTable::packetToSeat, [&](int seat, const Packet& p) {
        if (seat == 0)
            seatZero.push_back(p);
    });
    QObject::connect(&table.publicView(), &PublicView::published, [&](const Packet& p) {
        watched.push_back(p);
        if (p.CommandCode() != wire::CmdTurn || !table.publicView().inHand())
            return;
        // A late joiner's counts are the hands as they stand.
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_EQ(table.publicView().counts()[std::size_t(seat)],
                      int(table.handOf(seat).size()));
        ++turnsChecked;
    });
    table.fillEmptySeatsWithBots();
    QDeadlineTimer deadline(60000);
    while (!table.isOver() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(table.isOver());
    EXPECT_GT(turnsChecked, 20);

    // Cards a seat still holds may show only once played, or in the hand's results.
    std::set<int> played;
    int deals = 0;
    int infos = 0;
    int results = 0;
    for (const Packet& p : watched) {
        switch (p.CommandCode()) {
        case wire::CmdHandStart: {
            ++deals;
            played.clear();
            EXPECT_EQ(p.U8(6), 0) << "the stream is nobody's seat";
            EXPECT_EQ(p.U8(8), 0);
            EXPECT_TRUE(std::all_of(p.bytes.begin() + 16, p.bytes.begin() + 116,
                                    [](std::uint8_t b) { return b == 0; }))
                << "a card word in the public deal";
            int total = p.U8(PublicView::SeatZeroCountOffset);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(p.U8(116 + k), 2 << k);
                total += p.U8(119 + k);
            }
            EXPECT_EQ(total, 54);
            break;
        }
        case wire::CmdTurn:
            for (int i = 0; i < p.U8(17); ++i)
                EXPECT_TRUE(played.insert(p.U8(20 + 4 * i + 3)).second);
            break;
        case wire::CmdPlayerInfo:
            ++infos;
            EXPECT_EQ(p.U8(6), 0);
            break;
        case wire::CmdHandResult:
            ++results;
            break;
        default:
            break;
        }
    }
    EXPECT_EQ(deals, 2);
    EXPECT_EQ(infos, 4);
    EXPECT_EQ(results, 8);

    // Everything else is exactly what a seat reads, in the same order.
    std::vector<Packet> shared;
    for (const Packet& p : seatZero) {
        if (p.CommandCode() != wire::CmdHandStart && p.CommandCode() != wire::CmdPlayerInfo)
            shared.push_back(p);
    }
    std::vector<Packet> rest;
    for (const Packet& p : watched) {
        if (p.CommandCode() != wire::CmdHandStart && p.CommandCode() != wire::CmdPlayerInfo)
            rest.push_back(p);
    }
    ASSERT_EQ(rest.size(), shared.size());
    for (std::size_t i = 0; i < rest.size(); ++i)
        EXPECT_TRUE(SameBytes(rest[i], shared[i])) << "packet " << i;
}

// The view is the last guard: a deal or a whisper handed to it as shared stays out, and a late
// joiner's introduction carries the seats with their ready marks, then the deal as it stands.
TEST(PublicView, KeepsPrivatePacketsOutAndIntroducesLateJoiners)
{
    PublicView view;
    std::vector<Packet> out;
    QObject::connect(&view, &PublicView::published, [&](const Packet& p) { out.push_back(p); });

    wire::HandStart deal;
    deal.seatFlag = 1;
    deal.count = 1;
    deal.cards[0] = CardDeck::WordOf(12);
    view.shared(wire::EncodeHandStart(deal));
    wire::Chat whisper;
    whisper.seatFlag = 1;
    whisper.target = 2;
    whisper.text = QStringLiteral("只给你");
    view.shared(wire::EncodeChat(whisper));
    EXPECT_TRUE(out.empty());

    for (int seat = 0; seat < 4; ++seat) {
        wire::PlayerInfo info;
        info.recipientFlag = 4; // as some seat got it
        info.account = QStringLiteral("p%1").arg(seat);
        info.seatWord = std::uint8_t(1 << seat);
        view.seatTaken(seat, wire::EncodePlayerInfo(info));
    }
    view.shared(wire::EncodeReady({2, 1, QStringLiteral("p1")}));
    view.shared(wire::EncodePlayerQuit({QStringLiteral("p3")}));
    view.dealt({14, 14, 13, 13});
    wire::Turn turn;
    turn.actorFlag = 1;
    turn.nextFlag = 2;
    turn.count = 2;
    view.shared(wire::EncodeTurn(turn));

    const std::vector<Packet> intro = view.introduction();
    ASSERT_EQ(intro.size(), 5u); // three seats, the deal, the last turn
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(intro[std::size_t(i)].CommandCode(), wire::CmdPlayerInfo);
        EXPECT_EQ(intro[std::size_t(i)].U8(6), 0);
        EXPECT_EQ(intro[std::size_t(i)].U8(208), 0) << "ready marks end with the deal";
    }
    EXPECT_EQ(intro[3].CommandCode(), wire::CmdHandStart);
    EXPECT_EQ(intro[3].U8(PublicView::SeatZeroCountOffset), 12);
    EXPECT_EQ(intro[3].U8(119), 14);
    EXPECT_EQ(intro[4].CommandCode(), wire::CmdTurn);

    view.shared(wire::EncodeGameOverNotice({QStringLiteral("完")}));
    EXPECT_EQ(view.introduction().size(), 3u) << "between hands only the seats";
}

// The public view passes exactly what the message table lets watchers see: every code a row
// marks, public chat but never a whisper, nothing of a code no row names.
TEST(PublicView, PublishesWhatTheMessageTableLetsWatchersSee)
{
    PublicView view;
    std::vector<int> published;
    QObject::connect(&view, &PublicView::published,
                     [&](const Packet& p) { published.push_back(p.CommandCode()); });
    for (int code = 0; code < 256; ++code) {
        for (const int target : {0, 2}) {
            Packet p;
            p.SetCommandCode(std::uint8_t(code));
            p.SetU8(wire::ChatTargetOffset, std::uint8_t(target));
            published.clear();
            view.shared(p);
            const wire::MessageRow* row = wire::FindDown(std::uint8_t(code));
            const bool whisper = code == wire::CmdChat && target != 0;
            const bool expected =
                row != nullptr && (row->watchers == wire::Watchers::Yes ||
                                   (row->watchers == wire::Watchers::Public && !whisper));
            EXPECT_EQ(published.size(), expected ? 1u : 0u)
                << "code " << code << " target " << target;
        }
    }
}
