#pragma once

#include "audio/Namespace.h"

#include <QString>
#include <optional>

namespace tolvane::audio
{

// What the player needs to know about a WAV file before it hands it to the output: read from
// the RIFF chunks only, so a click stays cheap.
struct WavHeader {
    int format = 0; // 1 integer PCM, 3 IEEE float
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    qint64 dataBytes = 0; // the data chunk's length, clipped to what the file really holds
};

// The header of the WAV file at `path`, or nothing when the file is missing, unreadable, not
// RIFF/WAVE, in a sample format we cannot play, or without sound data.
std::optional<WavHeader> ReadWavHeader(const QString& path);

} // namespace tolvane::audio
