/*
 * Holds the fixed voice phrase list and builds the sound file name for a phrase in a seat's voice,
 * refusing any name part that could lead out of the folder.
 */
#include "chat/Namespace.h"
#include "chat/VoicePhrases.h"

#include "table/TableState.h"

namespace tolvane::chat
{

// The numbers run 1 to 7, all below FirstPlainPhrase, so every entry is spoken.
const std::array<VoicePhrase, 7> VoicePhrases = {{
    {1, u"大家好，很高兴见到各位！"},
    {2, u"快点吧，我等得花儿都谢了！"},
    {3, u"你的牌打得太好了！"},
    {4, u"和你合作，真是太愉快了！"},
    {5, u"不要吵了，专心玩游戏吧！"},
    {6, u"不好意思，我要离开一会儿。"},
    {7, u"再见了，我会想念大家的！"},
}};

namespace
{

bool PlainCode(const QString& code)
{
    // Only 1 to 8 ASCII letters or digits pass; an empty code fails.
    if (code.isEmpty() || code.size() > 8)
        return false;
    for (QChar c : code)
        if (!(c >= u'0' && c <= u'9') && !(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z'))
            return false;
    return true;
}

} // namespace

QString VoiceFileName(const QString& voiceFolder, const SeatProfile& profile, std::uint8_t letter,
                      int number)
{
    if (voiceFolder.isEmpty() || !PlainCode(profile.VoiceGroup) || !PlainCode(profile.VoiceSet) ||
        letter < 'a' || letter > 'z' || number < 0)
        return {};
    // voiceFolder is joined with no separator added. For example, group "27", set "10", Sex 1,
    // VoiceKind 0, letter 97 and number 3 give "v271010a3.wav".
    return voiceFolder + QStringLiteral("v") + profile.VoiceGroup + profile.VoiceSet +
           QString::number(profile.Sex) + QString::number(profile.VoiceKind) +
           QChar(char16_t(letter)) + QString::number(number) + QStringLiteral(".wav");
}

} // namespace tolvane::chat
