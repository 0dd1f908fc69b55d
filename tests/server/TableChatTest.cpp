// A table's chat decisions by a table of lines: who may speak, how fast, and where a line goes.
// The texts as peers read them are covered end to end in ServerProtocolTest.
#include "server/table/TableChat.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tolvane;
using namespace tolvane::server::table;

namespace
{

using Fate = TableChat::Line::Fate;

struct ChatLine {
    int seat;
    int target; // the whisper's seat flag, 0: public
    qint64 atMs;
    Fate fate;
    int targetSeat = -1;
    bool firstDropped = false;
};

} // namespace

TEST(TableChat, GatePaceAndRouteByTable)
{
    // Seat 2 is empty; seat 3 (a bot's seat, say) has no pace; "mia" is muted.
    const std::array<bool, 4> occupied{true, true, false, true};
    const std::vector<ChatLine> lines{
        {0, 0, 0, Fate::Public},
        {0, 2, 0, Fate::Whisper, 1},
        {0, 0, 10, Fate::Dropped, -1, true}, // a burst of two, then one per interval
        {0, 0, 20, Fate::Dropped},
        {1, 0, 20, Fate::Public}, // the pace is per seat
        {0, 0, TableChat::IntervalMs + 10, Fate::Public},
        {1, 4, 30, Fate::NoTarget},          // an empty seat
        {1, 3, 40, Fate::Dropped, -1, true}, // the bad target before cost a token
        {1, 0, 2 * TableChat::IntervalMs + 40, Fate::Public},
        {1, 5, 4 * TableChat::IntervalMs, Fate::NoTarget}, // no single seat
        {3, 0, 50, Fate::Public},
        {3, 1, 50, Fate::Whisper, 0},
    };
    TableChat chat(2);
    chat.setGate([](const QByteArray& account) {
        return account == "mia" ? QStringLiteral("muted") : QString();
    });
    for (int seat : {0, 1, 2})
        chat.seatTaken(seat);
    chat.seatFreed(2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ChatLine& l = lines[i];
        SCOPED_TRACE(testing::Message() << "line " << i);
        wire::Chat sent;
        sent.target = std::uint8_t(l.target);
        sent.voice = 7;
        sent.text = QStringLiteral("hi");
        const TableChat::Line line = chat.receive(l.seat, "p" + QByteArray::number(l.seat),
                                                  QStringLiteral("ann"), sent, occupied, l.atMs);
        EXPECT_EQ(line.fate, l.fate);
        EXPECT_EQ(line.firstDropped, l.firstDropped);
        if (l.fate != Fate::Public && l.fate != Fate::Whisper)
            continue;
        EXPECT_EQ(line.target, l.targetSeat);
        const std::optional<wire::Chat> out = wire::DecodeChat(line.packet);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->seatFlag, 1 << l.seat); // the sender's real seat
        EXPECT_EQ(out->voice, 0);              // only 0 or 1 passes
        EXPECT_EQ(out->text, l.target == 0 ? QStringLiteral("ann说道： hi") : QStringLiteral("hi"));
    }
    // A muted account gets the gate's line, whatever its pace.
    const TableChat::Line muted = chat.receive(0, "mia", QStringLiteral("mia"), wire::Chat{},
                                               occupied, 100 * TableChat::IntervalMs);
    EXPECT_EQ(muted.fate, Fate::Muted);
    EXPECT_EQ(wire::DecodeChat(muted.packet)->text, QStringLiteral("muted"));
}
