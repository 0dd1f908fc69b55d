/*
 * Reads the accounts file of salted PBKDF2-SHA256 hashes and checks credentials against it. Load
 * refuses a file that others can reach before LoadText parses it into entries keyed by the stored
 * account bytes. Matches derives a candidate from an entry's salt and count and compares the
 * result. MakeEntry and MakeLine produce new entries with random 16-byte salts, and StandIn gives
 * an equally costly random entry for unknown accounts. The name and credential helpers turn typed
 * text into the exact bytes stored and sent at login.
 */
#include "server/session/Accounts.h"

#include "server/session/Namespace.h"
#include "wire/Text.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <openssl/evp.h>
#include <sys/stat.h>

namespace tolvane::server::session
{

namespace
{

constexpr int HashBytes = 32;

// OpenSSL's PBKDF2 is some ten times faster than Qt's, which matters at the counts asked for
// now; both compute the same standard function, so stored hashes stay valid.
QByteArray Derive(const QByteArray& credential, const QByteArray& salt, int iterations)
{
    // Yields 32 bytes, or an empty array when OpenSSL fails; Matches then refuses on the size
    // mismatch.
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(credential.constData(), int(credential.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

bool IsHex(const QByteArray& text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    // Empty text and odd lengths are refused, since fromHex needs whole byte pairs.
    return !text.isEmpty() && text.size() % 2 == 0;
}

} // namespace

bool Accounts::Load(const QString& path, QString* error)
{
    QFile file(path);
    // error must point somewhere, because every failure writes to it.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read accounts file %1: %2").arg(path, file.errorString());
        return false;
    }
    // Hashes can be guessed at offline: the file is its owner's alone, as the database is.
    struct stat st {
    };
    // Any group or other permission bit fails: mode 0600 passes, while 0640 or 0604 does not.
    if (::fstat(file.handle(), &st) != 0 || (st.st_mode & 077) != 0) {
        *error = QStringLiteral("accounts file %1 may be read or written by group or others; "
                                "make it private (chmod 600, owned by the server's user)")
                     .arg(path);
        return false;
    }
    return LoadText(file.readAll(), error);
}

bool Accounts::LoadText(const QByteArray& text, QString* error)
{
    // Cleared first, and again on every failure, so a failed load leaves no partial table.
    entries_.clear();
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split(':');
        bool ok = false;
        // ok stays false unless there are four fields and the count parses; the check below turns
        // that into an error.
        const int iterations = parts.size() == 4 ? parts[1].toInt(&ok) : 0;
        // A four-field line with a bad name gets the naming rule as its error, rather than the
        // generic format message.
        if (parts.size() == 4 && !IsValidName(parts[0])) {
            *error = QStringLiteral("accounts file line %1: %2")
                         .arg(i + 1)
                         .arg(QString::fromLatin1(NameRule));
            entries_.clear();
            return false;
        }
        // The hash must be exactly 64 hex digits (32 bytes), but the salt may be any even,
        // non-empty length. For example, "ann:600000:00ff:" followed by 64 hex digits loads with a
        // 2-byte salt.
        if (parts.size() != 4 || parts[0].isEmpty() || parts[0].size() > 16 || !ok ||
            iterations < 1 || iterations > 10000000 || !IsHex(parts[2]) || !IsHex(parts[3]) ||
            parts[3].size() != 2 * HashBytes) {
            *error = QStringLiteral("accounts file line %1 is not 'account:iterations:salt:hash'")
                         .arg(i + 1);
            entries_.clear();
            return false;
        }
        // A repeated account name replaces the earlier line's entry.
        entries_.insert(parts[0], Entry{iterations, QByteArray::fromHex(parts[2]),
                                        QByteArray::fromHex(parts[3])});
    }
    return true;
}

bool Accounts::Matches(const Entry& entry, const QByteArray& credential)
{
    // A default Entry has iterations 0, so it never matches. The same bounds as LoadText keep a
    // bad count from reaching PBKDF2.
    if (entry.iterations < 1 || entry.iterations > 10000000)
        return false; // nothing loaded
    const QByteArray derived = Derive(credential, entry.salt, entry.iterations);
    if (derived.size() != entry.hash.size())
        return false;
    // Compare every byte so the time taken says nothing about where they differ.
    unsigned char diff = 0;
    // OR-ing every XOR leaves diff zero only when all the bytes agree.
    for (int i = 0; i < derived.size(); ++i)
        diff |= static_cast<unsigned char>(derived[i] ^ entry.hash[i]);
    return diff == 0;
}

Accounts::Entry Accounts::StandIn(int iterations)
{
    // The salt and hash are random, so the derivation costs as much as a real check, while a match
    // would need the derived bytes to equal random ones.
    Entry e{iterations, QByteArray(16, '\0'), QByteArray(HashBytes, '\0')};
    for (char& c : e.salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    for (char& c : e.hash)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return e;
}

Accounts::Entry Accounts::MakeEntry(const QByteArray& credential, int iterations)
{
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return Entry{iterations, salt, Derive(credential, salt, iterations)};
}

bool Accounts::IsValidName(const QByteArray& account)
{
    if (account.isEmpty() || account.size() > 16)
        return false;
    for (const char c : account) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x21 cover the space and control characters. 0x7F and 0xFF are refused too,
        // while other high bytes stay allowed for GBK.
        if (b < 0x21 || b == 0x7F || b == 0xFF || c == ':' || c == '$')
            return false;
    }
    return true;
}

std::optional<QByteArray> Accounts::StoredName(const QString& name)
{
    const QByteArray bytes = wire::EncodeAnsi(name);
    // The round trip refuses text whose GBK form does not decode back to the same string.
    if (!IsValidName(bytes) || wire::DecodeAnsi(bytes) != name)
        return std::nullopt;
    return bytes;
}

QByteArray Accounts::MakeLine(const QByteArray& account, const QByteArray& credential,
                              int iterations)
{
    const Entry e = MakeEntry(credential, iterations);
    // The line matches the format LoadText reads: the account, the decimal count, then the salt
    // and hash in lowercase hex.
    return account + ':' + QByteArray::number(iterations) + ':' + e.salt.toHex() + ':' +
           e.hash.toHex();
}

std::optional<QByteArray> Accounts::CredentialBytes(const QString& credential, QString* why)
{
    if (credential.isEmpty()) {
        *why = QStringLiteral("the credential is empty");
        return std::nullopt;
    }
    QByteArray out;
    for (const QChar c : credential) {
        const char16_t u = c.unicode();
        if (u > 0xFF) {
            *why = QStringLiteral("the credential holds %1, which the client cannot send (only "
                                  "characters up to U+00FF)")
                       .arg(QString(c));
            return std::nullopt;
        }
        // Refuses the C0 controls below 0x20 and the range 0x7F..0x9F, which covers DEL and the C1
        // controls.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
            *why = QStringLiteral("the credential holds a control character");
            return std::nullopt;
        }
        if (u == '$') {
            *why = QStringLiteral("the credential holds '$', which separates the hall's launch "
                                  "line, so it could never log in");
            return std::nullopt;
        }
        // Each character up to U+00FF becomes its own byte, as in Latin-1: 'é' (U+00E9) becomes
        // 0xE9.
        out.append(char(u));
    }
    // Checked after conversion; with one byte per character, the size equals the character count.
    if (out.size() > MaxCredentialBytes) {
        *why = QStringLiteral("the credential is longer than the login's %1 bytes")
                   .arg(MaxCredentialBytes);
        return std::nullopt;
    }
    return out;
}

} // namespace tolvane::server::session
