// Chat lines, whispers and voice phrases from the table.
#pragma once

class MainForm;
namespace wire
{
struct Packet;
}

void OnChatMessage(MainForm& f, const wire::Packet& p); // command 19
