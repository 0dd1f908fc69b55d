// What an operator does to a seated player with tolvane-admin, checked from the player's side:
// the same on SQLite with one server and on PostgreSQL with the player at another server.
#pragma once

#include <QString>
#include <QStringList>

// database: the --db both the servers and tolvane-admin use; port: the server the player joins.
// Runs notice, mute, unmute, kick, ban, unban on account "mallory" with gtest expectations.
void CheckModerationReachesSeatedPlayer(const QString& database, quint16 port);
