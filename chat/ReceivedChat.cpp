#include "chat/ReceivedChat.h"

// Received chat is not shown yet.
void OnChatMessage(ChatForm&, const Packet&) {}
