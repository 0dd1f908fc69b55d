// Connects the window's control events to the chat handlers; called once by app when it puts the
// client together.
#pragma once

struct AudioParts;
struct ChatParts;
class TableForm;

void ConnectChatEvents(ChatParts& chat, AudioParts& audio, TableForm& f);
