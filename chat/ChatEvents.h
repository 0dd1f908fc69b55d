// Connects the window's control events to the chat handlers; called once by the MainForm
// constructor.
#pragma once

class ChatForm;

void ConnectChatEvents(ChatForm& f);
