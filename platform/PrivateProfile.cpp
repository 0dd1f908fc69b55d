/*
 * Reads and rewrites INI files as a list of Lines, each keeping its own line break, so untouched
 * lines go back byte for byte. A lookup finds the first header with a matching name, takes the
 * section as running to the next header, and searches its key lines. Writes edit that list in
 * memory, then write it whole through QSaveFile, skipping the write when the bytes did not change.
 * Names and values pass through the ANSI (GBK) coding of wire on the way in and out.
 */
#include "platform/PrivateProfile.h"

#include "wire/Text.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <vector>

namespace platform
{

namespace
{

// The break is "\r\n", "\n", or empty for a last line that has none.
struct Line {
    QByteArray bytes; // without the line break
    QByteArray ending;
};

// Joining bytes and ending of every line gives data back exactly; empty data gives no lines, and a
// trailing break gives no empty last line. For example, "a\r\nb" gives {a, \r\n} and {b, empty}.
std::vector<Line> SplitLines(const QByteArray& data)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines.push_back({data.mid(start), QByteArray()});
            break;
        }
        qsizetype end = nl;
        // Only a CR right before the LF counts as the ending; the end > start test stops an empty
        // "\n" line from looking back into the line before.
        if (end > start && data[end - 1] == '\r')
            --end;
        lines.push_back({data.mid(start, end - start), data.mid(end, nl + 1 - end)});
        start = nl + 1;
    }
    return lines;
}

bool IsBlank(char c)
{
    // Only spaces and tabs are blanks; a stray CR inside a line stays.
    return c == ' ' || c == '\t';
}

QByteArrayView TrimBlanks(QByteArrayView b)
{
    qsizetype s = 0, e = b.size();
    while (s < e && IsBlank(b[s]))
        ++s;
    while (e > s && IsBlank(b[e - 1]))
        --e;
    return b.sliced(s, e - s);
}

// Names are mostly ASCII, which GBK keeps as it is: no converter for them.
QString DecodeName(QByteArrayView name)
{
    // A single byte at 0x80 or above sends the whole name through the ANSI decoder.
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return wire::DecodeAnsi(name.toByteArray());
    return QString::fromLatin1(name);
}

// The section name of a header line ("[name]"), or nothing.
std::optional<QString> SectionOf(QByteArrayView line)
{
    // Blanks before the bracket are allowed, text after ']' is ignored, and a missing ']' takes
    // the rest of the line, so "[ab" names section ab.
    const QByteArrayView t = TrimBlanks(line);
    if (!t.startsWith('['))
        return std::nullopt;
    qsizetype close = t.indexOf(']');
    QByteArrayView name = close < 0 ? t.sliced(1) : t.sliced(1, close - 1);
    return DecodeName(TrimBlanks(name));
}

// The key of a "key=value" line, or nothing.
std::optional<QString> KeyOf(QByteArrayView line)
{
    // The first '=' splits, so a value may hold '=' but a key cannot; a line with no '=' is never
    // a key.
    qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return DecodeName(TrimBlanks(line.first(eq)));
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the header of section, or -1.
qsizetype FindSection(const std::vector<Line>& lines, const QString& section)
{
    // The first match wins: a section that appears twice is only ever read or edited at its first
    // header.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionOf(lines[i].bytes); name && SameName(*name, section))
            return qsizetype(i);
    }
    return -1;
}

// One past the last line of the section whose header is at header.
qsizetype SectionEnd(const std::vector<Line>& lines, qsizetype header)
{
    qsizetype i = header + 1;
    // Comments, blank lines and lines without '=' stay inside the section; only another header
    // ends it.
    while (i < qsizetype(lines.size()) && !SectionOf(lines[std::size_t(i)].bytes))
        ++i;
    return i;
}

qsizetype FindKey(const std::vector<Line>& lines, qsizetype header, qsizetype end,
                  const QString& key)
{
    // The first matching key wins, so a duplicated key is read, replaced or removed at its first
    // line only.
    for (qsizetype i = header + 1; i < end; ++i) {
        if (auto k = KeyOf(lines[std::size_t(i)].bytes); k && SameName(*k, key))
            return i;
    }
    return -1;
}

// Drops a lead byte left without its trail byte by a cut.
QByteArray CutAnsi(const QByteArray& bytes, int maxBytes)
{
    // Walks whole characters from the start, a lead byte counting two, and stops before one that
    // would cross maxBytes. With maxBytes 3 and lead, trail, lead, trail, i goes 0 to 2, then 2+2
    // > 3 stops, keeping 2 bytes.
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype i = 0;
    while (i < maxBytes) {
        const qsizetype step = wire::IsLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return bytes.left(i);
}

QString OneLine(const QString& text)
{
    QString out = text;
    // CR, LF and NUL all become spaces, so a written entry stays one line and holds no NUL for the
    // reader to cut at.
    for (QChar& c : out)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            c = QLatin1Char(' ');
    return out;
}

bool ReadFile(const QString& path, QByteArray& data)
{
    // Returns false both for a missing file and for one that cannot be opened; callers tell these
    // apart with QFile::exists.
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    return true;
}

} // namespace

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, const QString& path)
{
    QByteArray data;
    if (path.isEmpty() || !ReadFile(path, data))
        return defaultValue;
    const std::vector<Line> lines = SplitLines(data);
    const qsizetype header = FindSection(lines, section);
    if (header < 0)
        return defaultValue;
    const qsizetype at = FindKey(lines, header, SectionEnd(lines, header), key);
    if (at < 0)
        return defaultValue;
    const QByteArray& line = lines[std::size_t(at)].bytes;
    // Everything after the first '=' is the value: "k = 'a b' " gives 'a b', then a b once the
    // quotes go.
    QByteArray value = TrimBlanks(line.mid(line.indexOf('=') + 1)).toByteArray();
    // Quotes go only when both ends carry the same one, so "'x\"" and a lone quote are kept as
    // they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul);
    // Cut in file bytes before decoding, so a long GBK value is never split inside a character.
    return wire::DecodeAnsi(CutAnsi(value, ProfileValueMaxBytes));
}

namespace
{

// key = value in section of lines, creating the section and the key as needed.
void SetKey(std::vector<Line>& lines, const QString& section, const QString& key,
            const QString& value)
{
    const QByteArray crlf("\r\n");
    const qsizetype header = FindSection(lines, OneLine(section));
    const QString keyText = OneLine(key);
    const qsizetype end = header < 0 ? -1 : SectionEnd(lines, header);
    const qsizetype at = header < 0 ? -1 : FindKey(lines, header, end, keyText);
    // Always rebuilt as key=value with no blanks around '=', even when it replaces a line that had
    // them.
    const QByteArray entry = wire::EncodeAnsi(keyText) + '=' + wire::EncodeAnsi(OneLine(value));
    if (at >= 0) {
        // Replacing keeps that line's own ending.
        lines[std::size_t(at)].bytes = entry;
    } else if (header >= 0) {
        // After the section's last non-blank line.
        qsizetype insertAt = end;
        // Trailing blank lines stay at the section's end, so a key added to
        // "[s]\r\na=1\r\n\r\n[t]" lands right after a=1.
        while (insertAt > header + 1 &&
               TrimBlanks(lines[std::size_t(insertAt - 1)].bytes).isEmpty())
            --insertAt;
        // This is the header or a line of the section; giving it a break, when it was the file's
        // last line without one, keeps the new entry from joining it.
        if (lines[std::size_t(insertAt - 1)].ending.isEmpty())
            lines[std::size_t(insertAt - 1)].ending = crlf;
        lines.insert(lines.begin() + insertAt, Line{entry, crlf});
    } else {
        // A last line without a break gets one first, so the new header starts a line of its own.
        if (!lines.empty() && lines.back().ending.isEmpty())
            lines.back().ending = crlf;
        lines.push_back({'[' + wire::EncodeAnsi(OneLine(section)) + ']', crlf});
        lines.push_back({entry, crlf});
    }
}

// Writes lines over the file that held data.
bool WriteLines(const QString& path, const std::vector<Line>& lines, bool exists,
                const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size() + 64);
    for (const Line& line : lines)
        out += line.bytes + line.ending;
    // Rewriting (and syncing) a file whose content did not change only costs a disk write.
    if (exists && out == data)
        return true;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(out);
    return file.commit();
}

} // namespace

bool WritePrivateProfileString(const QString& section, const std::optional<QString>& key,
                               const std::optional<QString>& value, const QString& path)
{
    if (path.isEmpty())
        return false;
    // A missing key and a missing value both mean removal.
    const bool removing = !key || !value;
    QByteArray data;
    const bool exists = ReadFile(path, data);
    if (!exists && removing)
        return true;
    if (!exists && QFile::exists(path))
        return false; // present but unreadable: leave it alone

    std::vector<Line> lines = SplitLines(data);
    if (!key) {
        const qsizetype header = FindSection(lines, OneLine(section));
        if (header < 0)
            return true;
        // The whole section goes, from its header to the line before the next header, with blank
        // lines and comments.
        lines.erase(lines.begin() + header, lines.begin() + SectionEnd(lines, header));
    } else if (!value) {
        const qsizetype header = FindSection(lines, OneLine(section));
        const QString keyText = OneLine(*key);
        const qsizetype at =
            header < 0 ? -1 : FindKey(lines, header, SectionEnd(lines, header), keyText);
        if (at < 0)
            return true;
        // Only the first matching key line goes; any duplicate below it stays.
        lines.erase(lines.begin() + at);
    } else {
        SetKey(lines, section, *key, *value);
    }
    return WriteLines(path, lines, exists, data);
}

bool WritePrivateProfileStrings(const QString& section, std::span<const ProfileEntry> entries,
                                const QString& path)
{
    if (path.isEmpty())
        return false;
    QByteArray data;
    const bool exists = ReadFile(path, data);
    if (!exists && QFile::exists(path))
        return false; // present but unreadable: leave it alone
    std::vector<Line> lines = SplitLines(data);
    // A key line that reads as a section header moves the section's end: one at a time then.
    if (std::any_of(entries.begin(), entries.end(), [](const ProfileEntry& e) {
            return SectionOf(wire::EncodeAnsi(OneLine(e.key))).has_value();
        })) {
        // Each SetKey finds the section and its end again, so a header written by an earlier entry
        // is taken into account.
        for (const ProfileEntry& e : entries)
            SetKey(lines, section, e.key, e.value);
        return WriteLines(path, lines, exists, data);
    }
    const QByteArray crlf("\r\n");
    qsizetype header = FindSection(lines, OneLine(section));
    // A missing section is added at the end of the file, so insertAt below falls right after the
    // new header.
    if (header < 0) {
        if (!lines.empty() && lines.back().ending.isEmpty())
            lines.back().ending = crlf;
        lines.push_back({'[' + wire::EncodeAnsi(OneLine(section)) + ']', crlf});
        header = qsizetype(lines.size()) - 1;
    }
    // New keys go after the section's last non-blank line.
    qsizetype insertAt = SectionEnd(lines, header);
    while (insertAt > header + 1 && TrimBlanks(lines[std::size_t(insertAt - 1)].bytes).isEmpty())
        --insertAt;
    // The section's keys decoded once, not once for every entry.
    std::vector<std::optional<QString>> keys;
    // keys[j] belongs to line header+1+j; this holds while entries are added, because new lines
    // only go in at insertAt, and keys and insertAt grow together.
    for (qsizetype i = header + 1; i < insertAt; ++i)
        keys.push_back(KeyOf(lines[std::size_t(i)].bytes));
    for (const ProfileEntry& e : entries) {
        const QString keyText = OneLine(e.key);
        const QByteArray entry =
            wire::EncodeAnsi(keyText) + '=' + wire::EncodeAnsi(OneLine(e.value));
        const auto at = std::find_if(keys.begin(), keys.end(),
                                     [&](const auto& k) { return k && SameName(*k, keyText); });
        if (at != keys.end()) {
            lines[std::size_t(header + 1 + (at - keys.begin()))].bytes = entry;
            *at = KeyOf(entry);
            continue;
        }
        // As in SetKey: a line without a break before the insertion point gets one, so the new
        // entry does not join it.
        if (lines[std::size_t(insertAt - 1)].ending.isEmpty())
            lines[std::size_t(insertAt - 1)].ending = crlf;
        lines.insert(lines.begin() + insertAt, Line{entry, crlf});
        keys.push_back(KeyOf(entry));
        ++insertAt;
    }
    return WriteLines(path, lines, exists, data);
}

} // namespace platform
