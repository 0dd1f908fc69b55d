// Accounts whose credentials the server checks, stored as salted PBKDF2-SHA256 hashes.
#pragma once

#include "server/session/Namespace.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace tolvane::server::session
{

class Accounts
{
public:
    struct Entry {
        int iterations = 0;
        QByteArray salt;
        QByteArray hash;
    };

    // One account per line: "account:iterations:salt-hex:hash-hex"; '#' lines and blank lines
    // are skipped. Fails on the first malformed line.
    bool Load(const QString& path, QString* error);
    bool LoadText(const QByteArray& text, QString* error);
    bool Contains(const QByteArray& account) const { return entries_.contains(account); }
    int size() const { return static_cast<int>(entries_.size()); }
    const QHash<QByteArray, Entry>& entries() const { return entries_; }

    // A line for the file with a fresh random salt.
    // PBKDF2-SHA256 at the count current guidance asks for (OWASP, 2023).
    static constexpr int DefaultIterations = 600000;
    static QByteArray MakeLine(const QByteArray& account, const QByteArray& credential,
                               int iterations = DefaultIterations);
    // Whether credential derives to entry's hash, compared in constant time.
    static bool Matches(const Entry& entry, const QByteArray& credential);
    // An entry nothing matches that costs as much to check as a real one of that count.
    static Entry StandIn(int iterations);
    // A fresh random salt and the credential's hash.
    static Entry MakeEntry(const QByteArray& credential, int iterations = DefaultIterations);
    // Whether an account name can be stored: 1..16 bytes of GBK text without spaces, control
    // characters, ':' (the accounts file's separator) or '$' (the hall's launch line's, so it
    // could never log in). The stricter rules of a name a player chooses are AccountName's.
    static bool IsValidName(const QByteArray& account);
    static constexpr const char* NameRule =
        "an account is 1..16 bytes of GBK text without spaces, control characters, ':' or '$'";
    // The name as stored (its GBK bytes), or nothing when IsValidName refuses it.
    static std::optional<QByteArray> StoredName(const QString& name);
    // The one byte form of a credential: one byte per character, as the client's login carries
    // it. Nothing, with the reason, for what no client could send: empty, a character beyond
    // U+00FF, a control character, '$' (the launch line's separator) or more than fits.
    static std::optional<QByteArray> CredentialBytes(const QString& credential, QString* why);
    static constexpr int MaxCredentialBytes = 228; // the login's offsets 32..259

private:
    QHash<QByteArray, Entry> entries_;
};

} // namespace tolvane::server::session
