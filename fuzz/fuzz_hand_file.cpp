// The hand file reader on any bytes, and what tolvane-replay does with a file it reads: the hand
// steps and the playback to the hand's end on the client's own table. The first byte chooses
// whether the checksum at the end is made to match (so that mutations reach the fields behind it)
// or left as it is. Holds that a file read whole writes back to exactly the bytes it was read
// from, and that playback never opens a modal box (it would wait for a click nobody gives).
#include "FuzzSupport.h"
#include "platform/MessageBoxRecorder.h"
#include "replay/HandPlayback.h"
#include "replay/HandSteps.h"
#include "wire/HandFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    PrepareFuzzEnvironment();
    setenv("TOLVANE_SCREEN", "1024x768", 1);
    FuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) && bytes.size() >= 4) {
        const std::size_t body = bytes.size() - 4;
        const std::uint32_t crc = wire::Crc32(std::span(bytes).first(body));
        for (int i = 0; i < 4; ++i)
            bytes[body + std::size_t(i)] = std::uint8_t(crc >> (8 * i));
    }
    const wire::HandFileRead read = wire::DecodeHandFile(bytes);
    if (read.ok != read.error.empty() || (read.ok && wire::EncodeHandFile(read.hand) != bytes))
        std::abort();
    if (!read.ok)
        return 0;
    tolvane::replay::HandSteps steps;
    std::string error;
    if (!tolvane::replay::BuildHandSteps(read.hand, steps, error))
        return 0;
    platform::MessageBoxRecorder escaped;
    {
        tolvane::replay::HandPlayback playback(steps);
        playback.ShowAt(steps.EndPosition(), error);
    }
    if (escaped.Count() != 0)
        std::abort();
    return 0;
}
