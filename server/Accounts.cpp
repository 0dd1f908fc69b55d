/*
 * Keeps the accounts read from "account:iterations:salt:hash" lines in a table keyed by account
 * name, and checks a credential by deriving PBKDF2-SHA256 from it with that account's salt and
 * iteration count, then comparing all 32 bytes. LoadText must run before Verify. It checks every
 * line and empties the table on the first bad one. It then builds the dummy entry that Verify
 * checks in place of an unknown name. MakeLine writes lines in the same format.
 */
#include "server/Accounts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace
{

// SHA-256 output length; a stored hash must therefore be exactly 64 hex characters.
constexpr int HashBytes = 32;

QByteArray Derive(const QByteArray& credential, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, credential, salt,
                                              iterations, HashBytes);
}

// Upper- and lower-case digits both pass. Empty or odd-length text fails, so fromHex always yields
// whole bytes: "0a1" is refused, "0a1F" passes.
bool IsHex(const QByteArray& text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return !text.isEmpty() && text.size() % 2 == 0;
}

} // namespace

bool Accounts::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read accounts file %1: %2").arg(path, file.errorString());
        return false;
    }
    return LoadText(file.readAll(), error);
}

bool Accounts::LoadText(const QByteArray& text, QString* error)
{
    // Cleared first, so a second load never keeps accounts from the first.
    entries_.clear();
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // A name containing ':' splits into more than four parts and is refused; so is a line with
        // a missing field.
        const QList<QByteArray> parts = line.split(':');
        bool ok = false;
        // toInt runs only when there are four parts; otherwise ok stays false and the check below
        // fails.
        const int iterations = parts.size() == 4 ? parts[1].toInt(&ok) : 0;
        // Accepted: a name of 1 to 16 bytes, 1 to 10,000,000 iterations, a salt of any non-empty
        // even-length hex, and a 64-character hex hash.
        if (parts.size() != 4 || parts[0].isEmpty() || parts[0].size() > 16 || !ok ||
            iterations < 1 || iterations > 10000000 || !IsHex(parts[2]) || !IsHex(parts[3]) ||
            parts[3].size() != 2 * HashBytes) {
            *error = QStringLiteral("accounts file line %1 is not 'account:iterations:salt:hash'")
                         .arg(i + 1);
            // All or nothing: one bad line leaves no accounts loaded at all.
            entries_.clear();
            return false;
        }
        // A repeated name overwrites the earlier line, so the last one wins.
        entries_.insert(parts[0], Entry{iterations, QByteArray::fromHex(parts[2]),
                                        QByteArray::fromHex(parts[3])});
    }
    // The dummy costs what most accounts cost.
    QMap<int, int> byIterations;
    for (const Entry& e : std::as_const(entries_))
        ++byIterations[e.iterations];
    // Starts at DefaultIterations, whose count reads 0 if no account uses it. Ties keep the
    // current pick, and the map runs in ascending order. With counts {10000: 3, 50000: 3}, 10000
    // wins. With no accounts, DefaultIterations stays.
    int common = DefaultIterations;
    for (auto it = byIterations.cbegin(); it != byIterations.cend(); ++it) {
        if (it.value() > byIterations.value(common))
            common = it.key();
    }
    dummy_.iterations = common;
    // A fresh random salt on each load.
    dummy_.salt = QByteArray(16, '\0');
    for (char& c : dummy_.salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    // The zero hash is never a success: Verify also requires the account to be known.
    dummy_.hash = QByteArray(HashBytes, '\0');
    return true;
}

bool Accounts::Verify(const QByteArray& account, const QByteArray& credential) const
{
    // Before any load both the table and dummy_ are empty. The dummy's iterations of 0 then ends
    // the check early.
    const auto it = entries_.constFind(account);
    const bool known = it != entries_.constEnd();
    const Entry& entry = known ? *it : dummy_;
    if (entry.iterations < 1)
        return false; // nothing loaded
    const QByteArray derived = Derive(credential, entry.salt, entry.iterations);
    if (derived.size() != entry.hash.size())
        return false;
    // Compare every byte so the time taken says nothing about where they differ.
    unsigned char diff = 0;
    for (int i = 0; i < derived.size(); ++i)
        diff |= static_cast<unsigned char>(derived[i] ^ entry.hash[i]);
    // known is tested only after the full comparison, so an unknown name does the same work as a
    // wrong credential.
    return known && diff == 0;
}

// The salt is 16 random bytes (32 hex characters) and the hash 64 hex characters. The account is
// not checked here: LoadText later refuses a name that is empty, longer than 16 bytes or contains
// ':'.
QByteArray Accounts::MakeLine(const QByteArray& account, const QByteArray& credential,
                              int iterations)
{
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return account + ':' + QByteArray::number(iterations) + ':' + salt.toHex() + ':' +
           Derive(credential, salt, iterations).toHex();
}
