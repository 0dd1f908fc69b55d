#include "chat/ChatEvents.h"

#include "chat/ChatForm.h"

void ConnectChatEvents(ChatForm&) {}
