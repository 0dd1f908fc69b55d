#pragma once

#include "hall/HallOptions.h"
#include "hall/Namespace.h"

#include <QIODevice>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tolvane::hall
{

// Captions of the two windows the hall and the client find each other by.
inline const QString HallWindowCaption = QStringLiteral("Vexo山庄");
inline const QString ClientWindowCaption = QStringLiteral("Tolvane");

// Reads the hall's own command line (arguments[0] is the program). False with a reason when
// an option is unknown or malformed, or a field would break the client's line.
bool ParseHallOptions(const QStringList& arguments, HallOptions& options, QString& error);
QString HallUsage();
// The secrets that do not come on the command line: the credential from --credential-file (a
// file no one but its owner may read or write), --credential-stdin or VEXO_CREDENTIAL, and the
// proxy password from VEXO_PROXY_PASSWORD when --proxy gives none. False with a reason.
bool LoadHallSecrets(HallOptions& options, const QProcessEnvironment& environment, QIODevice& input,
                     QString& error);
// Blanks the values of --credential and --proxy in the process's own argument list, where any
// local user could read them.
void BlankSecretArguments(int argc, char** argv);

// The client's launch line: ten fields, each followed by "$", passed as one argument. With a
// secret marker, the credential's field (and the proxy password's, when there is one) carries
// the marker instead of the secret, which goes to the client beside the line.
QString BuildLaunchLine(const HallOptions& options, const QString& secretMarker = {});
// The client's arguments for launchLine: the line alone for a plain server; for a tls:// one
// "--tls=system" or "--tls=sha256//BASE64" before it, which the line itself can never say.
QStringList ClientArguments(const HallOptions& options, const QString& launchLine);

// A spectator's launch line for table of the server at host:port: the player's first five
// fields, the table's number, and with a proxy the five connection fields and the number again.
QString BuildSpectatorLaunchLine(const HallOptions& options, const QString& host, quint16 port,
                                 quint32 table, const QString& secretMarker = {});
// The secrets a line with a marker leaves out, in the order of their fields.
QStringList LaunchSecrets(const HallOptions& options);

// How the hall's log names a message it received, e.g. "771 connected/accepted" or "restore".
QString HallMessageName(quint32 msg, quint32 wParam, quint32 lParam);
// How the hall's log names a code it sends to the client.
QString HallRequestName(quint32 code);

} // namespace tolvane::hall
