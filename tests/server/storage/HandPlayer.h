// A scripted player that plays a hand through at the real server.
#pragma once

#include "ScriptedClient.h"
#include "rules/rules.h"

#include <cstdint>
#include <vector>

// Logs in, presses 开始, then leads its lowest card whenever it must and passes otherwise.
class HandPlayer
{
public:
    HandPlayer(ScriptedClient& client) : client_(client) {}
    // Logs in and takes the login result; returns its outcome (1 accepted).
    int join(quint16 port, const QByteArray& account, const QByteArray& credential = "secret");
    // Handles what has arrived within waitMs; true once the hand's four results are in.
    bool step(int waitMs = 20);
    // Leaves the table (between hands) and waits until the server lets go.
    bool leave();
    // Coins the own seat won (+) or paid (−) in the hand.
    std::int64_t coinChange() const { return coinChange_; }
    // Coins in the own player-information packet of the login.
    std::int64_t coinsAtLogin() const { return coinsAtLogin_; }
    // The cards in hand, lowest last; a card leaves when the server's turn shows it played.
    const std::vector<rules::CardWord>& hand() const { return hand_; }
    // A player taking over at a new connection goes on with these cards.
    void keepHand(const std::vector<rules::CardWord>& cards) { hand_ = cards; }

private:
    ScriptedClient& client_;
    std::vector<rules::CardWord> hand_;
    int results_ = 0;
    std::int64_t coinChange_ = 0;
    std::int64_t coinsAtLogin_ = 0;
};

// Coins (offset 96, 64-bit little-endian) of a player-information packet.
std::int64_t CoinsOf(const Packet& playerInfo);
