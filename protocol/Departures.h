// Players leaving and the server ending the game.
#pragma once

class MainForm;
struct Packet;

void OnDeparture(MainForm& f, const Packet& p);      // command 16
void OnPlayerQuit(MainForm& f, const Packet& p);     // command 21
void OnGameOverNotice(MainForm& f, const Packet& p); // command 22
