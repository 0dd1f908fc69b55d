#include "chat/Namespace.h"
#include "chat/ChatFilter.h"

namespace tolvane::chat
{

const std::array<QStringView, 15> BannedWords = {
    // political leaders
    u"毛泽东",
    u"邓小平",
    u"江泽民",
    u"胡锦涛",
    // a banned movement
    u"法轮功",
    // one curse, three pronouns
    u"操你妈",
    u"操他妈",
    u"操她妈",
    // an insult, long form first so that it goes whole
    u"王八羔子",
    u"王八",
    // obscene and pornographic
    u"淫",
    u"色情",
    u"做爱",
    // English
    u"fuck",
    u"shit",
};

QString FilterChat(QString text)
{
    for (QStringView word : BannedWords)
        text.remove(word.toString(), Qt::CaseSensitive);
    return text;
}

} // namespace tolvane::chat
