// Word wrap of chat lines for the history list, by display columns: a character that takes one
// byte in GBK is one column wide, any other character two.
#pragma once

#include "chat/Namespace.h"

#include <QString>
#include <QStringList>

namespace platform
{
class ListBoxControl;
}

namespace tolvane::chat
{

inline constexpr int ChatHistoryColumns = 44;

// The lines text becomes at width columns (nothing for an empty text; the text ends at a NUL).
// A line ends at the first character where the earlier characters of the line fill the width;
// the first line keeps that character, every later line starts with one space and leaves the
// character to the next line. Lines break between whole characters, never inside a pair.
QStringList WrapChatLine(const QString& text, int width);

// AddWrapped: appends the wrapped lines of text to list.
void AddWrapped(platform::ListBoxControl& list, const QString& text, int width);

} // namespace tolvane::chat
