// Secrets a launching program hands to the program it starts without putting them on its command
// line, which every local user can read in /proc: one line each in a pipe whose read end the
// child inherits, and in their launch fields a marker that names the pipe.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform
{

class SecretHandOver
{
public:
    SecretHandOver() = default;
    SecretHandOver(const SecretHandOver&) = delete;
    SecretHandOver& operator=(const SecretHandOver&) = delete;
    ~SecretHandOver();

    // The launching side: a pipe holding the lines (none may hold a line break), written and
    // closed for writing; its read end stays open across exec until close().
    bool open(const QStringList& lines, QString& error);
    // The field that stands for the secrets (at every marked field, in order: the next line).
    QString marker() const;
    // After the start: the child has its copy of the read end.
    void close();

    // The started side: the descriptor a marked field names (0 for standard input, where a
    // person may type or pipe the secrets), nothing for a field that is its own value.
    static std::optional<int> Source(const QString& field);
    // The lines on fd up to its end (at most 4 KiB), the descriptor closed unless it is standard
    // input; nothing when it cannot be read.
    static std::optional<QStringList> ReadLines(int fd);

    // No character of it can be a credential (they are single-byte text), so no real value is
    // ever taken for a marker.
    static constexpr char16_t MarkerLead = u'\u21D2';

private:
    int readFd_ = -1;
};

} // namespace platform
