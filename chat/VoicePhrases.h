// The voice phrases of the phrase window and the files that speak them.
#pragma once

#include "chat/Namespace.h"
#include "table/Forward.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

namespace tolvane::chat
{

struct VoicePhrase {
    int Number; // below 8: spoken by every client; 8 and up: a plain line
    QStringView Text;
};

// The voice list, in display order. tools/gen_voices.py speaks the same texts.
extern const std::array<VoicePhrase, 7> VoicePhrases;

inline constexpr int FirstPlainPhrase = 8;
inline constexpr std::uint8_t VoiceLetter = 97; // "a"

// The file in voiceFolder that speaks phrase `number` with the letter `letter` in the voice of
// `profile`: "v" + VoiceGroup + VoiceSet + Sex + VoiceKind + letter + number + ".wav". Empty
// when a part would not keep the name inside the folder (the group and set are digits and
// letters, the letter a lower-case ASCII letter), so a strange profile or packet plays nothing.
QString VoiceFileName(const QString& voiceFolder, const SeatProfile& profile, std::uint8_t letter,
                      int number);

} // namespace tolvane::chat
