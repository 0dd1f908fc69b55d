// A table window with four known players in a temporary program directory, and the packets the
// server sends at the end of a hand and when players leave.
#pragma once

#include "app/MainForm.h"
#include "net/Packet.h"
#include "platform/AnsiText.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "protocol/Departures.h"
#include "results/HandResult.h"
#include "results/ScoreWindow.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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

inline void Put64(Packet& p, std::size_t offset, std::uint64_t v)
{
    for (std::size_t i = 0; i < 8; ++i, v >>= 8)
        p[offset + i] = std::uint8_t(v & 0xFF);
}

inline Packet ResultPacket(const ResultFields& r)
{
    Packet p;
    p.SetCommandCode(9);
    p[6] = std::uint8_t(r.seatFlag);
    p[8] = std::uint8_t(r.stake >> 24);
    p[9] = std::uint8_t(r.stake >> 16);
    p[10] = std::uint8_t(r.stake >> 8);
    p[11] = std::uint8_t(r.stake);
    p[15] = std::uint8_t(r.moneyKind);
    p[16] = std::uint8_t(r.remaining.size());
    for (std::size_t j = 0; j < r.remaining.size() && 20 + 4 * j + 4 <= 152; ++j)
        p.SetU32(20 + 4 * j, r.remaining[j]);
    p[152] = std::uint8_t(r.finishOrder);
    p[153] = std::uint8_t(r.cardPoints);
    p[154] = std::uint8_t(r.finalScoreSize);
    p[155] = std::uint8_t(r.place);
    p[157] = std::uint8_t(r.deltaSize);
    p[158] = std::uint8_t(r.outcome);
    p[159] = std::uint8_t(r.sign);
    Put64(p, 163, r.total);
    Put64(p, 171, r.finalAmount);
    p[179] = std::uint8_t(r.level);
    return p;
}

// A draw of nothing for the given seat: the filler of a hand where one seat matters.
inline ResultFields Draw(int flag)
{
    ResultFields r;
    r.seatFlag = flag;
    return r;
}

inline Packet DeparturePacket(int subType, int mask)
{
    Packet p;
    p.SetCommandCode(16);
    p[6] = std::uint8_t(mask);
    p[15] = std::uint8_t(subType);
    return p;
}

inline Packet PlayerQuitPacket(const QByteArray& account)
{
    Packet p;
    p.SetCommandCode(21);
    p.WriteBytes(16, std::span(reinterpret_cast<const std::uint8_t*>(account.constData()),
                               std::size_t(std::min<qsizetype>(account.size(), 16))));
    return p;
}

inline Packet GameOverPacket(const QString& text)
{
    Packet p;
    p.SetCommandCode(22);
    const QByteArray gbk = platform::EncodeAnsi(text);
    p.WriteBytes(16, std::span(reinterpret_cast<const std::uint8_t*>(gbk.constData()),
                               std::size_t(std::min<qsizetype>(gbk.size(), 200))));
    return p;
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
        TableState& t = f->Table;
        t.Seats[0].SeatFlag = std::uint8_t(own);
        for (int flag : {1, 2, 4, 8}) {
            const int p = PositionOf(t, flag);
            t.Seats[std::size_t(p)].SeatFlag = std::uint8_t(flag);
            t.Seats[std::size_t(p)].Account = QStringLiteral("a%1").arg(p);
            t.Profiles[std::size_t(p)].Nickname = QString::fromUtf8(names[p]);
            t.Profiles[std::size_t(p)].Coins = 1000;
            f->Nid(p)->SetCaption(QString::fromUtf8(names[p]));
        }
        t.SeatedCount = 4;
        t.InGame = true;
    }

    // The dispatcher's part before each result: the record lists are emptied.
    void Deliver(const Packet& p)
    {
        for (int i = 0; i < 8; ++i)
            f->Score->State(i)->Clear();
        OnHandResult(*f, p);
    }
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
