// The 50 ms pump: one packet each way per tick, the connect step, countdowns and the watch.
#pragma once

class MainForm;

void PumpTick(MainForm& f);
