// Chat lines, whispers and voice phrases from the table.
#pragma once

class MainForm;
struct Packet;

void OnChatMessage(MainForm& f, const Packet& p); // command 19
