// Each folder connects the main window's control events to its own handlers here, so that no
// module edits another's wiring. Called once by the MainForm constructor, in this order.
#pragma once

class MainForm;

void ConnectAppEvents(MainForm& f);     // app/AppEvents.cpp
void ConnectNetEvents(MainForm& f);     // net/NetEvents.cpp
void ConnectLobbyEvents(MainForm& f);   // lobby/LobbyEvents.cpp
void ConnectPlayEvents(MainForm& f);    // play/PlayEvents.cpp
void ConnectTableEvents(MainForm& f);   // table/TableEvents.cpp
void ConnectResultsEvents(MainForm& f); // results/ResultsEvents.cpp
void ConnectChatEvents(MainForm& f);    // chat/ChatEvents.cpp
void ConnectAudioEvents(MainForm& f);   // audio/AudioEvents.cpp
