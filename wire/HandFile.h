// A hand file: one finished hand as a watcher saw it, plus every seat's dealt cards, so that it can
// be played back with all four hands face up. Written by the server's keeper (through
// tolvane-admin export-hand) and by the client after each hand; read by tolvane-replay. Plain
// C++, no Qt. The layout (version 1, numbers little-endian):
//
//   offset  size  field
//   0       8     magic "TOLVHAND"
//   8       2     version, 1
//   10      2     flags, 0 (a reader of version 1 refuses any other value)
//   12      8     hand id (the server's; 0 for a hand the client kept)
//   20      8     start of the hand, milliseconds since 1970-01-01 UTC (signed)
//   28      1     the seat shown at the bottom, 0..3
//   29      1     length S of the server's name, then S bytes of UTF-8
//   then four seats, seat i having the flag 1 << i:
//           1     length N of the player's name (at most 64), then N bytes of UTF-8
//           1     number D of dealt cards (at most 33), then D card words of 4 bytes each
//                 (as in the deal message: suit flag, rank, 0, card id)
//   then    4     number P of packets (at most 4096)
//   then P times:
//           4     milliseconds since the start of the hand (never less than the packet before)
//           272   the packet as a watcher's client receives it
//   last    4     CRC-32 (the polynomial of zlib and PNG) of every byte before it
//
// Nothing may follow the checksum. A new field or a change of meaning takes a new version.
#pragma once

#include "wire/Packet.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wire
{

inline constexpr std::array<char, 8> HandFileMagic = {'T', 'O', 'L', 'V', 'H', 'A', 'N', 'D'};
inline constexpr std::uint16_t HandFileVersion = 1;
inline constexpr int HandFileSeats = 4;
inline constexpr std::size_t HandFileMaxName = 64;
inline constexpr std::size_t HandFileMaxServer = 255;
inline constexpr std::size_t HandFileMaxDealt = 33;
inline constexpr std::size_t HandFileMaxPackets = 4096;
// Chat lines stop here, so that the rest of a hand always fits.
inline constexpr std::size_t HandFileChatRoom = HandFileMaxPackets - 64;

struct HandFileSeat {
    std::string name; // UTF-8
    std::vector<std::uint32_t> dealt;
    bool operator==(const HandFileSeat&) const = default;
};

struct HandFilePacket {
    std::uint32_t offsetMs = 0;
    Packet packet;
    bool operator==(const HandFilePacket& o) const
    {
        return offsetMs == o.offsetMs && packet.bytes == o.packet.bytes;
    }
};

struct HandFile {
    std::uint64_t handId = 0;
    std::int64_t startedMs = 0;
    std::uint8_t viewSeat = 0;
    std::string server; // UTF-8
    std::array<HandFileSeat, HandFileSeats> seats;
    std::vector<HandFilePacket> packets;
    bool operator==(const HandFile&) const = default;
};

// What a read gives: the hand, or a sentence saying what is wrong with the bytes.
struct HandFileRead {
    bool ok = false;
    HandFile hand;
    std::string error;
};

// The file's bytes. A hand outside the limits above (a name too long, too many packets, a view
// seat above 3, offsets going backwards) gives nothing and the reason in `error`.
std::vector<std::uint8_t> EncodeHandFile(const HandFile& hand, std::string* error = nullptr);
// Reads the whole file strictly: anything but a complete version-1 hand file with a matching
// checksum is refused with a message.
HandFileRead DecodeHandFile(std::span<const std::uint8_t> bytes);

// The same on a file (written to a temporary name beside it, then renamed).
bool SaveHandFile(const std::string& path, const HandFile& hand, std::string& error);
HandFileRead LoadHandFile(const std::string& path);

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

} // namespace wire
