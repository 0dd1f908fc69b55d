// Accounts whose credentials the server checks, stored as salted PBKDF2-SHA256 hashes.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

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
    // Unknown accounts cost as much as known ones: a dummy hash is derived for them.
    bool Verify(const QByteArray& account, const QByteArray& credential) const;
    int size() const { return static_cast<int>(entries_.size()); }
    const QHash<QByteArray, Entry>& entries() const { return entries_; }

    // A line for the file with a fresh random salt.
    static constexpr int DefaultIterations = 20000;
    static QByteArray MakeLine(const QByteArray& account, const QByteArray& credential,
                               int iterations = DefaultIterations);
    // Whether credential derives to entry's hash, compared in constant time.
    static bool Matches(const Entry& entry, const QByteArray& credential);
    // A fresh random salt and the credential's hash.
    static Entry MakeEntry(const QByteArray& credential, int iterations = DefaultIterations);
    // Whether an account name can be stored: 1..16 printable ASCII characters without ':'.
    static bool IsValidName(const QByteArray& account);

private:
    QHash<QByteArray, Entry> entries_;
    // Checked in place of an unknown account, so that a refusal takes as long either way.
    Entry dummy_;
};
