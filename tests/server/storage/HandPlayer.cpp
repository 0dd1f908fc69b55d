/*
 * Drives one ScriptedClient through a login and one hand. join connects, logs in, stores the own
 * seat flag and the starting coins, then answers with a continue packet. step drains whatever has
 * arrived: it tracks the hand from deal and turn packets, leads or passes when the turn is its
 * own, and counts results. leave sends a leave packet and waits for the disconnect. join must run
 * first, because step checks every packet against the flag that join stored.
 */
#include "HandPlayer.h"

#include "wire/ClientMessages.h"
#include "wire/ServerMessages.h"

#include <algorithm>

// The field is read as unsigned 64-bit and cast to signed, so a stored value above INT64_MAX would
// come out negative.
std::int64_t CoinsOf(const Packet& playerInfo)
{
    return std::int64_t(playerInfo.U64(96));
}

int HandPlayer::join(quint16 port, const QByteArray& account, const QByteArray& credential)
{
    // Returns 0 when no connection is made, before any login is tried.
    if (!client_.connectTo(port))
        return 0;
    client_.login(account, credential);
    const int outcome = client_.waitForCommand(wire::CmdLoginResult).U8(15);
    if (outcome != wire::LoginAccepted)
        return outcome;
    const Packet own = client_.waitForCommand(wire::CmdPlayerInfo);
    client_.setOwnFlag(own.U8(6));
    coinsAtLogin_ = CoinsOf(own);
    client_.send(wire::EncodeContinue(std::uint8_t(client_.ownFlag())));
    return outcome;
}

bool HandPlayer::step(int waitMs)
{
    const auto any = [](const Packet&) { return true; };
    const auto ownFlag = std::uint8_t(client_.ownFlag());
    // The first wait blocks up to waitMs, then zero-length waits drain only what is already
    // queued; a packet with command code 0 means nothing came and ends the loop.
    for (Packet p = client_.waitFor(any, waitMs); p.CommandCode() != 0;
         p = client_.waitFor(any, 0)) {
        if (const auto deal =
                p.CommandCode() == wire::CmdHandStart ? wire::DecodeHandStart(p) : std::nullopt) {
            hand_.assign(deal->cards.begin(),
                         deal->cards.begin() +
                             std::min<std::size_t>(deal->count, deal->cards.size()));
            rules::SortHand(hand_.data(), static_cast<int>(hand_.size()));
        } else if (const auto turn =
                       p.CommandCode() == wire::CmdTurn ? wire::DecodeTurn(p) : std::nullopt) {
            // Only the own seat's plays leave hand_, and std::erase drops every equal card word.
            if (turn->actorFlag == ownFlag) {
                for (int i = 0; i < turn->count; ++i)
                    std::erase(hand_, rules::CardWord(turn->cards[std::size_t(i)]));
            }
            // Turns meant for another seat, and the turn that closes the hand, need no answer.
            if (turn->nextFlag != ownFlag || turn->subType == wire::TurnHandOver)
                continue;
            wire::PlayOrPass move = wire::Pass(ownFlag);
            if (turn->subType == wire::TurnNewTrick &&
                !hand_.empty()) { // must lead: the lowest card
                move.action = wire::ActionPlay;
                move.count = 1;
                // hand_ is sorted lowest last, so back() is the lowest card; its top byte is the
                // id sent.
                move.ids[0] = std::uint8_t((hand_.back() >> 24) & 0xFF);
            }
            client_.send(wire::EncodePlayOrPass(move));
        } else if (const auto result = p.CommandCode() == wire::CmdHandResult
                                           ? wire::DecodeHandResult(p)
                                           : std::nullopt) {
            ++results_;
            if (result->seatFlag == ownFlag) {
                const auto amount = std::int64_t(result->finalAmount);
                // Outcome 1 adds the amount, 2 subtracts it, and any other outcome records 0, e.g.
                // outcome 2 with amount 300 gives -300.
                coinChange_ = result->outcome == 1 ? amount : result->outcome == 2 ? -amount : 0;
            }
        }
    }
    // results_ counts every seat's result and is never reset, so four means all four seats'
    // results of the hand arrived.
    return results_ >= 4;
}

bool HandPlayer::leave()
{
    client_.send(wire::EncodeLeave(std::uint8_t(client_.ownFlag())));
    return client_.waitForDisconnect();
}
