// FiltChat: the words removed from every received chat line before it is shown.
#pragma once

#include "chat/Namespace.h"

#include <QString>
#include <QStringView>
#include <array>

namespace tolvane::chat
{

// In removal order: the longer form of a word comes before its shorter form.
extern const std::array<QStringView, 15> BannedWords;

// The text with every occurrence of every banned word removed, word after word in list order,
// case-sensitive and without regard to word boundaries.
QString FilterChat(QString text);

} // namespace tolvane::chat
