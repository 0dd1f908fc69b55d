/*
 * Splits a chat line into display lines of a given column width and appends them to a list box.
 * Characters first turns the text into whole characters, each with its UTF-16 position and width.
 * WrapChatLine walks those characters and adds up their columns. It cuts each line out of the
 * original text by position, so a surrogate pair is never split.
 */
#include "chat/Namespace.h"
#include "chat/ChatWrap.h"

#include "platform/ListBoxControl.h"

#include <vector>

namespace tolvane::chat
{

namespace
{

// A character: its place in the text (UTF-16 units) and its length (2 for a surrogate pair).
struct Char {
    qsizetype at;
    qsizetype length;
    int columns;
};

std::vector<Char> Characters(const QString& text)
{
    std::vector<Char> out;
    qsizetype i = 0;
    // Stops at the first NUL, so nothing after it is ever wrapped or shown.
    while (i < text.size() && text[i] != QChar(0)) {
        // A high surrogate with no low surrogate after it counts as a character of its own, one
        // unit long.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        // An ASCII unit is one column; any other unit, a pair's high surrogate included, is two.
        out.push_back({i, length, text[i].unicode() < 0x80 ? 1 : 2});
        i += length;
    }
    return out;
}

} // namespace

QStringList WrapChatLine(const QString& text, int width)
{
    const std::vector<Char> chars = Characters(text);
    const qsizetype n = qsizetype(chars.size());
    // The text of characters a..b (0-based, inclusive).
    auto span = [&](qsizetype a, qsizetype b) {
        if (b < a)
            return QString();
        // The length runs from the start of character a to the end of character b, so a pair at b
        // comes out whole.
        return text.mid(chars[std::size_t(a)].at, chars[std::size_t(b)].at +
                                                      chars[std::size_t(b)].length -
                                                      chars[std::size_t(a)].at);
    };

    QStringList lines;
    qsizetype start = 0;
    int used = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        // The last character always closes a line, whatever the width, so no text is left over.
        // For example, at width 3 the text "abcdef" gives "abcd" and then " ef".
        if (used >= width || last) {
            if (lines.isEmpty()) {
                lines << span(start, i);
                start = i + 1;
            } else {
                lines << QStringLiteral(" ") + span(start, last ? i : i - 1);
                start = i;
            }
            used = 0;
        }
        // This is counted after the check, so a character is measured only against the columns of
        // the characters before it.
        used += chars[std::size_t(i)].columns;
    }
    return lines;
}

void AddWrapped(platform::ListBoxControl& list, const QString& text, int width)
{
    for (const QString& line : WrapChatLine(text, width))
        list.AddItem(line);
}

} // namespace tolvane::chat
