#pragma once

#include "hall/HallOptions.h"

#include <QString>
#include <QStringList>

// Captions of the two windows the hall and the client find each other by.
inline const QString HallWindowCaption = QStringLiteral("Vexo山庄");
inline const QString ClientWindowCaption = QStringLiteral("Tolvane");

// Reads the hall's own command line (arguments[0] is the program). False with a reason when
// an option is unknown or malformed, or a field would break the client's line.
bool ParseHallOptions(const QStringList& arguments, HallOptions& options, QString& error);
QString HallUsage();

// The client's launch line: ten fields, each followed by "$", passed as one argument.
QString BuildLaunchLine(const HallOptions& options);

// How the hall's log names a message it received, e.g. "771 connected/accepted" or "restore".
QString HallMessageName(quint32 msg, quint32 wParam, quint32 lParam);
// How the hall's log names a code it sends to the client.
QString HallRequestName(quint32 code);
