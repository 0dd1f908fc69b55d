// The end of a hand: scores, coins, levels, revealed hands and the continue countdown.
#pragma once

class MainForm;
struct Packet;

// Called by the dispatcher for command 9 after it cleared the countdown and the record lists.
void OnHandResult(MainForm& f, const Packet& p);
