// A table window fed with scripted packets, and builders for the packets the server sends.
#pragma once

#include "app/MainForm.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tolvane::app;

using rules::CardWord;

struct SeatedPlayer {
    int flag = 1;
    std::string account = "alice";
    std::string nickname = "Alice";
    std::string avatar = "m1";
    int sex = 1;
    double coins = 30000;
    bool ready = false;
    std::uint32_t logins = 3;
};

wire::Packet LoginResultPacket(int result, int turnSeconds = 15, int timeoutLimit = 0,
                               const std::string& url = {});
wire::Packet PlayerInfoPacket(int ownFlag, const SeatedPlayer& player);
wire::Packet ReadyPacket(int result, const std::string& account);
wire::Packet HandStartPacket(int ownFlag, const std::vector<CardWord>& cards,
                             const std::array<int, 3>& flags, const std::array<int, 3>& counts);
// cards are (suit flag, rank) words; the server's ids ride in byte 3 as it sends them.
wire::Packet TurnPacket(int actor, int next, int sub, const std::vector<CardWord>& cards = {},
                        int type = 0, int trickPoints = 0, int total = 0, int totalFlag = 0);

// A 13-card deal, not in hand order. After the sort: 0 K♠, 1 10♥, 2 5♣, 3 A♠, 4 A♥, 5 Q♦, 6 9♠,
// 7 9♣, 8 8♥, 9 7♦, 10 6♣, 11 4♠, 12 4♥ (ids in byte 3).
std::vector<CardWord> ThirteenCards();

class PlayTable : public testing::Test
{
protected:
    PlayTable();
    ~PlayTable() override;

    // Login accepted and the four players 1 (own), 2, 4, 8 announced.
    void SeatFour(int ownFlag = 1);
    // Seats four and deals own cards; the others hold 13 each.
    void Deal(const std::vector<CardWord>& cards);
    void Send(const wire::Packet& p);

    std::vector<CardWord> HandWords() const;
    platform::ImageControl* Card(int slot); // the image showing slot of the own hand
    bool Raised(int slot);
    bool Visible(const QWidget* w) const { return w && !w->isHidden(); }
    std::vector<wire::Packet> Queued(); // everything queued, taken out of the send ring

    QTemporaryDir dir_;
    platform::ExitRecorder exits_;
    platform::MessageBoxRecorder boxes_;
    MainForm f;
};
