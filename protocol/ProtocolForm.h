// The form the message handlers take. What a message changes lives in the records of the layers
// below; this layer keeps only the reconnect controller.
#pragma once

#include "play/PlayForm.h"
#include "protocol/ReconnectState.h"

class ProtocolForm : public PlayForm
{
public:
    using PlayForm::PlayForm;

    ReconnectState Reconnect; // the silent reconnect during a game
};
