// Accounts whose credentials the server checks, stored as salted PBKDF2-SHA256 hashes.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class Accounts
{
public:
    // One account per line: "account:iterations:salt-hex:hash-hex"; '#' lines and blank lines
    // are skipped. Fails on the first malformed line.
    bool Load(const QString& path, QString* error);
    bool LoadText(const QByteArray& text, QString* error);
    bool Contains(const QByteArray& account) const { return entries_.contains(account); }
    // Unknown accounts cost as much as known ones: a dummy hash is derived for them.
    bool Verify(const QByteArray& account, const QByteArray& credential) const;
    int size() const { return static_cast<int>(entries_.size()); }

    // A line for the file with a fresh random salt.
    static constexpr int DefaultIterations = 20000;
    static QByteArray MakeLine(const QByteArray& account, const QByteArray& credential,
                               int iterations = DefaultIterations);

private:
    struct Entry {
        int iterations = 0;
        QByteArray salt;
        QByteArray hash;
    };
    QHash<QByteArray, Entry> entries_;
    // Checked in place of an unknown account, so that a refusal takes as long either way.
    Entry dummy_;
};
