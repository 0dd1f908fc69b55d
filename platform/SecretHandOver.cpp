/*
 * Hands credential lines to a started process through an inherited pipe. open() writes the lines
 * and keeps only the read end, marker() names that descriptor for a launch field, and close()
 * drops the parent's copy after the start. The child maps a field to a descriptor with Source()
 * and reads the lines with ReadLines(), which caps input at 4 KiB and zeroes its buffers.
 */
#include "platform/SecretHandOver.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{

SecretHandOver::~SecretHandOver()
{
    close();
}

bool SecretHandOver::open(const QStringList& lines, QString& error)
{
    // Reopening drops any read end left from an earlier open().
    close();
    QByteArray text;
    for (const QString& line : lines) {
        // Lines are newline-separated in the pipe, so an embedded break would split one secret
        // into two.
        if (line.contains(u'\n') || line.contains(u'\r')) {
            error = QStringLiteral("a secret must not hold a line break");
            return false;
        }
        text += line.toUtf8() + '\n';
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = QStringLiteral("cannot make a pipe: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Far below the pipe's buffer, so the write completes before anyone reads.
    const bool written = text.size() <= 4096 &&
                         ::write(ends[1], text.constData(), size_t(text.size())) == text.size();
    // Wipes the plaintext copy whether or not the write succeeded.
    std::memset(text.data(), 0, size_t(text.size()));
    ::close(ends[1]);
    // pipe2 set FD_CLOEXEC; clearing it here is what lets the child inherit the read end.
    if (!written || ::fcntl(ends[0], F_SETFD, 0) != 0) {
        ::close(ends[0]);
        error = QStringLiteral("cannot hand the secrets over");
        return false;
    }
    readFd_ = ends[0];
    return true;
}

QString SecretHandOver::marker() const
{
    return QString(QChar(MarkerLead)) + QStringLiteral("fd:%1").arg(readFd_);
}

void SecretHandOver::close()
{
    if (readFd_ >= 0)
        ::close(readFd_);
    readFd_ = -1;
}

std::optional<int> SecretHandOver::Source(const QString& field)
{
    if (!field.startsWith(QChar(MarkerLead)))
        return std::nullopt;
    const QString rest = field.mid(1);
    if (rest == QLatin1String("stdin"))
        return 0;
    bool ok = false;
    // The marker lead followed by "fd:7" yields 7, while a lead with "fd:x" or "fd:-2" yields -1.
    const int fd = rest.startsWith(QLatin1String("fd:")) ? rest.mid(3).toInt(&ok) : -1;
    // A marker naming no usable descriptor is still a marker: the start fails, and the text is
    // never sent as a credential.
    return ok && fd >= 0 ? fd : -1;
}

std::optional<QStringList> SecretHandOver::ReadLines(int fd)
{
    if (fd < 0)
        return std::nullopt;
    QByteArray text;
    char buffer[512];
    bool failed = false;
    // The loop stops as soon as more than 4096 bytes are held, so oversize input is caught without
    // reading to its end.
    while (text.size() <= 4096) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    std::memset(buffer, 0, sizeof buffer);
    if (fd != 0)
        ::close(fd);
    if (failed || text.size() > 4096) {
        text.fill('\0');
        return std::nullopt;
    }
    if (text.isEmpty())
        return QStringList{};
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    text.fill('\0');
    // A final newline leaves an empty last element that is not a line: "a\nb\n" gives [a, b],
    // while a lone "\n" stays [""].
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace platform
