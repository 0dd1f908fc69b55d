// Start-up of the main window: runs once from Form_Load.
#pragma once

#include "app/Namespace.h"
#include "lobby/LaunchFields.h"
#include "table/Forward.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

namespace wire
{
struct Packet;
}

namespace tolvane::app
{

class MainForm;

void RunStartup(MainForm& f);

// Start-up's sizing steps for a screen: window and table area, layout scale, bars, score panel.
void SizeTableForScreen(TableForm& f, QSize screen);
// The room name on the Location label, two points smaller when it is longer than 10 characters.
void ShowLocation(TableForm& f, const QString& text);
// Marks the window as a watcher's: title, location line and a shut chat box.
void ShowWatching(TableForm& f);

// The launch line after its fields are taken apart.
struct LaunchLine {
    LaunchFields Fields;
    bool SpectatorMode = false;
    double SpectatorNumber = 0; // the number after the fifth "$" of a spectator's line
};

// Splits a trimmed, non-empty launch line: ten fields, each followed by "$". A line that does
// not end in "$" is a spectator's: five fields, then the number of the table to watch, alone
// (a direct connection) or followed by "$", fields 6..10 each followed by "$", and the number
// again.
// Nothing (and no partial result) when a field is missing or a number field is empty or not a
// number.
std::optional<LaunchLine> SplitLaunchLine(const QString& line);

// The table a spectator's number names: a whole number from 1 to 2^32 - 1.
std::optional<std::uint32_t> WatchedTable(double number);

// The login: offset 3 = 18, the account name from offset 16 and the credential from offset 32,
// one byte per character. False when a character lies outside 0..255 or a text does not fit.
bool BuildLoginPacket(const QString& account, const QString& credential, wire::Packet& out);

// Overwrites the characters of text in place, then empties it.
void WipeText(QString& text);

} // namespace tolvane::app
