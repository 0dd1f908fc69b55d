// A packet decided on the records: its status and what the view must show.
#pragma once

#include "protocol/Namespace.h"
#include "chat/ReceivedChat.h"
#include "protocol/Departures.h"
#include "protocol/HandStart.h"
#include "protocol/LoginResults.h"
#include "protocol/PlayerArrival.h"
#include "protocol/TurnMessage.h"
#include "results/HandResult.h"
#include "wire/HandlerStatus.h"

#include <variant>

namespace tolvane::protocol
{

struct PacketDecision {
    wire::HandlerStatus Status = wire::HandlerStatus::Ignored;
    std::variant<std::monostate, DealView, TurnView, HandResultView, DepartureView, LoginView,
                 ChatLineView, PlayerInfoView, PlayerQuitView, GameOverView, ReadyView,
                 ReconnectView>
        View;
};

} // namespace tolvane::protocol
