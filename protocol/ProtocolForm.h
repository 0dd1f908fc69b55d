// The form the message handlers take. They keep no record of their own yet: what a message
// changes lives in the records of the layers below.
#pragma once

#include "play/PlayForm.h"

class ProtocolForm : public PlayForm
{
public:
    using PlayForm::PlayForm;
};
