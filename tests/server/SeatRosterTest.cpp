// The seat roster by its transitions: each case runs steps for one account on a fresh roster and
// checks each step's answer and where the account ends up.
#include "server/table/SeatRoster.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace tolvane;
using namespace tolvane::server::table;

namespace
{

// The roster never dereferences them: distinct addresses are all it needs.
GameTable* RosterTable(int n)
{
    // Spacing by 0x10 gives each table number its own address: RosterTable(1) is 0x9010,
    // RosterTable(2) is 0x9020.
    return reinterpret_cast<GameTable*>(std::uintptr_t(0x9000 + 0x10 * n));
}

enum class RosterOp { Seat, Hold, Resume, Vacate, Keep };

// One step with the answer it expects; ok defaults to true, so {Seat, 1} expects the seat to be
// taken.
struct RosterStep {
    RosterOp op;
    int value = 0; // the table for Seat, the token for Hold and Resume, the bound for Keep
    bool ok = true;
    // Checked only when resume returns a value.
    int missed = 0; // what a resume hands back
};

// The steps and where the account should end after all of them.
struct RosterCase {
    const char* name;
    std::vector<RosterStep> steps;
    SeatRoster::State state;
    int table; // where the account's seat is, 0: none
    // Compared with the entry's missed packets only when the roster still has an entry.
    int missedKept = 0;
};

const QByteArray Bea = "bea";

} // namespace

TEST(SeatRoster, TransitionsOfOneAccount)
{
    using enum RosterOp;
    using State = SeatRoster::State;
    // In the held case, hold with token 7, then two keeps under bound 8 store two packets; resume
    // with token 8 fails and keeps them, and resume with 7 hands both back, hence 2. In the bound
    // case, bound 1 stores one packet and refuses the next, hence missedKept 1.
    const std::vector<RosterCase> cases{
        {"seated", {{Seat, 1}}, State::Seated, 1},
        {"one seat at a time", {{Seat, 1}, {Seat, 2, false}}, State::Seated, 1},
        {"held, then resumed with its token, gets back what it missed",
         {{Seat, 1}, {Hold, 7}, {Keep, 8}, {Keep, 8}, {Resume, 8, false}, {Resume, 7, true, 2}},
         State::Seated,
         1},
        {"a held seat is not taken again until it is given up",
         {{Seat, 1}, {Hold, 7}, {Seat, 2, false}, {Vacate}, {Resume, 7, false}, {Seat, 2}},
         State::Seated,
         2},
        {"a seated seat is neither resumed nor held twice",
         {{Seat, 1}, {Resume, 0, false}, {Hold, 7}, {Hold, 7, false}},
         State::Held,
         1},
        {"what a held seat misses stops at the bound",
         {{Seat, 1}, {Hold, 7}, {Keep, 1}, {Keep, 1, false}},
         State::Held,
         1,
         1},
        {"only a held seat keeps what it misses", {{Seat, 1}, {Keep, 8, false}}, State::Seated, 1},
        {"left", {{Seat, 1}, {Vacate}, {Vacate, 0, false}, {Hold, 7, false}}, State::Empty, 0},
    };
    for (const RosterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh roster for every case, so no case sees another's state.
        SeatRoster roster;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const RosterStep& s = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            switch (s.op) {
            case Seat:
                // Every seat step asks for seat 3, which the final checks read back from the
                // entry.
                EXPECT_EQ(roster.seat(Bea, RosterTable(s.value), 3), s.ok);
                break;
            case Hold:
                EXPECT_EQ(roster.hold(Bea, quint16(s.value)), s.ok);
                break;
            case Resume: {
                const auto missed = roster.resume(Bea, quint16(s.value));
                EXPECT_EQ(missed.has_value(), s.ok);
                if (missed)
                    EXPECT_EQ(int(missed->size()), s.missed);
                break;
            }
            case Vacate:
                EXPECT_EQ(roster.vacate(Bea), s.ok);
                break;
            case Keep:
                // A default packet is enough: only how many are kept is checked.
                EXPECT_EQ(roster.keep(Bea, wire::Packet(), s.value), s.ok);
                break;
            }
        }
        EXPECT_EQ(roster.stateOf(Bea), c.state);
        const SeatRoster::Entry* e = roster.find(Bea);
        // A table of 0 in the case means no entry at all, compared as nullptr.
        EXPECT_EQ(e ? e->table : nullptr, c.table ? RosterTable(c.table) : nullptr);
        // heldTable must name the table only while the state is Held, and give nullptr otherwise.
        EXPECT_EQ(roster.heldTable(Bea), c.state == State::Held ? RosterTable(c.table) : nullptr);
        EXPECT_EQ(roster.held().contains(Bea), c.state == State::Held);
        if (e) {
            EXPECT_EQ(e->seat, 3);
            EXPECT_EQ(int(e->missed.size()), c.missedKept);
        }
    }
}
