#pragma once

#include "hall/Namespace.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tolvane::options
{
template <class T> class TypedTable;
}

namespace tolvane::hall
{

// What the hall was started with; it becomes the client's launch line when the user sits down.
// Every option is one row of the table in HallOptions.cpp, which also writes --help and the man
// page's option list.
struct HallOptions {
    QString serverHost = QStringLiteral("127.0.0.1");
    quint16 serverPort = 6000;
    // --server tls://HOST:PORT: the server, and so the client, in TLS, trusting serverTrust
    // ("system", or the --server-pin "sha256//BASE64").
    bool serverTls = false;
    QString serverTrust = QStringLiteral("system");
    QString account = QStringLiteral("guest");
    QString credential;
    QString credentialFile;           // --credential-file: its first line, the file private
    bool credentialFromStdin = false; // --credential-stdin: the first line of standard input
    QStringList warnings;             // said on standard error at start
    QString location = QStringLiteral("一号房间");
    bool useProxy = false;
    QString proxyHost;
    quint16 proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    bool autoSeat = false;
    bool autoWatch = false; // watch the first running table of the server at once
    // Shown beside the name; a stand-in hall keeps no purse, so it is what it was told.
    quint64 coins = 20000;
    // Shows the 调试 menu with the hall's four requests to the client.
    bool debug = false;
    // Empty: the tolvane beside the hall's own executable.
    QString clientPath;
    // --help, --version or --help-man: printed instead of starting the hall.
    QString printOnly;

    static const tolvane::options::TypedTable<HallOptions>& Table();
};

} // namespace tolvane::hall
