/*
 * Builds the hall's option table: each row names one option, its argument form, help text and
 * default, and says how the value lands in HallOptions. Plain rows write one field; the custom
 * parsers for --server and --proxy split one value over several fields and check ranges that the
 * client's launch line and the proxy handshake depend on. The table is built on the first call to
 * HallOptions::Table() and kept in a function-local static, so every later call returns the same
 * object.
 */
#include "hall/HallOptions.h"

#include "TolvaneVersion.h"
#include "hall/Namespace.h"
#include "options/OptionBuilders.h"
#include "options/TypedTable.h"
#include "platform/TlsTrust.h"

namespace tolvane::hall
{

namespace
{

// Reads a port from 1 to 65535 and leaves port untouched on failure. For example, "6000" gives
// 6000, while "0", "70000", "" and "60a" all return false.
bool ParseHallPort(const QString& text, quint16& port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    port = quint16(value);
    return true;
}

bool ParseHallServer(HallOptions& o, const QString& value)
{
    const QLatin1String tls("tls://");
    o.serverTls = value.startsWith(tls);
    const QString where = o.serverTls ? value.mid(tls.size()) : value;
    const qsizetype colon = where.lastIndexOf(u':');
    if (colon <= 0 || !ParseHallPort(where.mid(colon + 1), o.serverPort))
        return false;
    o.serverHost = where.left(colon);
    return true;
}

// The password is everything after the third colon, so it may hold colons itself. The proxy
// handshake carries each length in one byte.
bool ParseHallProxy(HallOptions& o, const QString& value)
{
    // With "proxy.lan:1080:bob:" the parts are "proxy.lan", "1080", "bob" and an empty string:
    // four parts and an empty password. With "h:1080:u:a:b" the password is rejoined as "a:b".
    // Fewer than four parts, an empty host or a bad port fails. An empty user is accepted.
    const QStringList parts = value.split(u':');
    if (parts.size() < 4 || parts[0].isEmpty() || !ParseHallPort(parts[1], o.proxyPort))
        return false;
    o.useProxy = true;
    o.proxyHost = parts[0];
    o.proxyUser = parts[2];
    o.proxyPassword = parts.mid(3).join(u':');
    // The limit is counted in UTF-8 bytes, not characters. A password of 100 Chinese characters is
    // 300 bytes and is refused.
    return o.proxyUser.toUtf8().size() <= 255 && o.proxyPassword.toUtf8().size() <= 255;
}

// Each row becomes one option of the table. Only Table() calls this, and only once, because the
// result is kept in its static.
std::vector<tolvane::options::Option<HallOptions>> HallRows()
{
    using namespace tolvane::options;
    using O = HallOptions;
    return {
        Custom<O>("server", "HOST:PORT", Kind::Custom,
                  "HOST:PORT or tls://HOST:PORT with a port from 1 to 65535",
                  "The game server; tls:// for its TLS port (the client then connects in TLS "
                  "too, never in plain).",
                  ParseHallServer)
            .defaults("127.0.0.1:6000")
            .example("tls://game.example:7000"),
        Field<O>("server-pin", "sha256//BASE64", &O::serverTrust, Kind::Custom,
                 "sha256// and the base64 of 32 bytes",
                 "With a tls:// server: trust the server whose certificate carries this public "
                 "key (the base64 of the SHA-256 of its SubjectPublicKeyInfo, as curl's "
                 "--pinnedpubkey takes it), as for a self-signed certificate, instead of the "
                 "system's authorities.",
                 [](QString& trust, const QString& v) {
                     // Accepts only what TlsTrust::Parse accepts, and also refuses the literal
                     // "system", which is the field's default. --server-pin can therefore only set
                     // a pin, never switch back to the system's authorities.
                     if (!platform::TlsTrust::Parse(v) || v == QLatin1String("system"))
                         return false;
                     trust = v;
                     return true;
                 })
            .defaults("the system's authorities")
            .example("sha256//47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="),
        Text<O>("account", "NAME", &O::account, "Account name."),
        Text<O>("credential-file", "FILE", &O::credentialFile,
                "Login credential: the first line of FILE, which only its owner may read "
                "(mode 0600)."),
        Flag<O>("credential-stdin", &O::credentialFromStdin,
                "Login credential: the first line of standard input (or set VEXO_CREDENTIAL)."),
        Text<O>("credential", "TEXT", &O::credential,
                "The same on the command line, which other users can read; a server that holds "
                "no account accepts any.")
            .secret(),
        Text<O>("location", "TEXT", &O::location, "Room name shown at the table."),
        Custom<O>("proxy", "HOST:PORT:USER:PASSWORD", Kind::Custom,
                  "HOST:PORT:USER:PASSWORD with a port from 1 to 65535 and a user and password "
                  "of at most 255 bytes each",
                  "Connect through a SOCKS 5 proxy; with the password empty it is read from "
                  "VEXO_PROXY_PASSWORD.",
                  ParseHallProxy)
            .secret()
            .example("proxy.lan:1080:bob:"),
        Unsigned<O>(
            "coins", "N", &O::coins,
            "Ignored, kept for old launch lines: the hall shows the coins the server keeps."),
        Text<O>("client", "PATH", &O::clientPath, "The client program.")
            .defaults("tolvane beside the hall"),
        Flag<O>("auto-seat", &O::autoSeat,
                "Sit down at once, wherever the server places the player."),
        Flag<O>("auto-watch", &O::autoWatch,
                "Watch the first running table of the server at once."),
        Flag<O>("debug", &O::debug, "Add the 调试 menu: the hall's four requests to the client."),
    };
}

} // namespace

const tolvane::options::TypedTable<HallOptions>& HallOptions::Table()
{
    using namespace tolvane::options;
    // The lambda runs once, on the first call. C++ guarantees that a function-local static is
    // initialised only once, even when several threads call at the same time.
    static const TypedTable<HallOptions> table = [] {
        Program program;
        program.name = QStringLiteral("vexo-hall");
        program.version = QStringLiteral("vexo-hall " TOLVANE_VERSION);
        program.singleDashWords = true;
        return TypedTable<HallOptions>(program, HallRows());
    }();
    return table;
}

} // namespace tolvane::hall
