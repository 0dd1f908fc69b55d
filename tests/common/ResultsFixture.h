// A table window with four known players in a temporary program directory, and the packets the
// server sends at the end of a hand and when players leave.
#pragma once

#include "app/MainForm.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "protocol/Departures.h"
#include "protocol/Dispatcher.h"
#include "results/HandResult.h"
#include "results/ScoreWindow.h"
#include "wire/ServerMessages.h"

#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tolvane::app;
using namespace tolvane::protocol;

// The fields of one HandResult, as the server fills them.
struct ResultFields {
    int seatFlag = 1;
    std::uint32_t stake = 10;
    int moneyKind = 1;
    std::vector<std::uint32_t> remaining;
    int finishOrder = 1;
    int cardPoints = 0;
    int finalScoreSize = 0;
    int sign = 1;
    int place = 1;
    int deltaSize = 0;
    int outcome = 3;
    std::uint64_t total = 0;
    std::uint64_t finalAmount = 0;
    int level = 1;
};

inline wire::Packet ResultPacket(const ResultFields& r)
{
    wire::HandResult m;
    m.seatFlag = std::uint8_t(r.seatFlag);
    m.stake = r.stake;
    m.moneyKind = std::uint8_t(r.moneyKind);
    m.count = std::uint8_t(r.remaining.size());
    std::copy_n(r.remaining.begin(), std::min(r.remaining.size(), m.remaining.size()),
                m.remaining.begin());
    m.finishOrder = std::uint8_t(r.finishOrder);
    m.cardPoints = std::uint8_t(r.cardPoints);
    m.finalScoreSize = std::uint8_t(r.finalScoreSize);
    m.place = std::uint8_t(r.place);
    m.deltaSize = std::uint8_t(r.deltaSize);
    m.outcome = std::uint8_t(r.outcome);
    m.sign = std::uint8_t(r.sign);
    m.total = r.total;
    m.finalAmount = r.finalAmount;
    m.level = std::uint8_t(r.level);
    return wire::EncodeHandResult(m);
}

// A draw of nothing for the given seat: the filler of a hand where one seat matters.
inline ResultFields Draw(int flag)
{
    ResultFields r;
    r.seatFlag = flag;
    return r;
}

inline wire::Packet DeparturePacket(int subType, int mask)
{
    return wire::EncodeDeparture({std::uint8_t(mask), std::uint8_t(subType)});
}

inline wire::Packet PlayerQuitPacket(const QByteArray& account)
{
    return wire::EncodePlayerQuit({QString::fromLatin1(account)});
}

inline wire::Packet GameOverPacket(const QString& text)
{
    return wire::EncodeGameOverNotice({text});
}

inline QStringList Lines(const platform::ListBoxControl* list)
{
    QStringList out;
    for (int i = 0; list && i < list->ListCount(); ++i)
        out << list->List(i);
    return out;
}

class ResultsTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("TOLVANE_HOME", home.path().toUtf8());
        qputenv("TOLVANE_NO_SOUND", "1");
        qputenv("TOLVANE_IPC_DIR", home.path().toUtf8());
        DeparturePauseMs = 50;
        f = std::make_unique<MainForm>();
        SeatPlayers(1);
    }
    void TearDown() override
    {
        f.reset();
        qunsetenv("TOLVANE_HOME");
        DeparturePauseMs = 2000;
    }

    // Own seat flag own; positions 0..3 get nicknames 甲 乙 丙 丁 and accounts a0..a3.
    void SeatPlayers(int own)
    {
        static const char* const names[] = {"甲", "乙", "丙", "丁"};
        TableState& t = f->Window.Table;
        t.Seats[0].SeatFlag = std::uint8_t(own);
        for (int flag : {1, 2, 4, 8}) {
            const int p = PositionOf(t, flag);
            t.Seats[std::size_t(p)].SeatFlag = std::uint8_t(flag);
            t.Seats[std::size_t(p)].Account = QStringLiteral("a%1").arg(p);
            t.Profiles[std::size_t(p)].Nickname = QString::fromUtf8(names[p]);
            t.Profiles[std::size_t(p)].Coins = 1000;
            f->Window.Nid(p)->SetCaption(QString::fromUtf8(names[p]));
        }
        t.SeatedCount = 4;
        t.InGame = true;
    }

    // Through the dispatcher, as the pump delivers it.
    wire::HandlerStatus Deliver(const wire::Packet& p) { return DispatchPacket(f->Parts(), p); }
    void DeliverHand(const std::vector<ResultFields>& results)
    {
        for (const ResultFields& r : results)
            Deliver(ResultPacket(r));
    }

    QTemporaryDir home;
    std::unique_ptr<MainForm> f;
    platform::MessageBoxRecorder boxes;
    platform::ExitRecorder exits;
};
