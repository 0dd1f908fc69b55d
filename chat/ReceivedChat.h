// Chat lines, whispers and voice phrases from the table.
#pragma once

class ChatForm;
struct Packet;

void OnChatMessage(ChatForm& f, const Packet& p); // command 19
