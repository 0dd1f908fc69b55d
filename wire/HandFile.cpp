/*
 * Converts a HandFile to its versioned, checksummed byte layout and back, and saves or loads that
 * layout on disk. Encoding first checks every limit. A Writer then appends the fields least
 * significant byte first and ends with a CRC-32 of all earlier bytes. Decoding checks the magic,
 * the size cap, the version, the flags and the checksum before it parses each field through a
 * Reader, whose first error becomes the returned message. SaveHandFile writes the encoded bytes
 * beside the target and renames them onto it; LoadHandFile reads the whole file under the same
 * size cap and passes it to DecodeHandFile.
 */
#include "wire/HandFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace wire
{

namespace
{

// A packet record is a 4-byte time offset followed by the packet, 4 + 272 = 276 bytes; with the
// header's limits the cap below works out to 30 + 255 + 4 × 198 + 4 + 4096 × 276 + 4 = 1,131,581
// bytes.
constexpr std::size_t PacketRecordSize = 4 + PacketSize;
// The largest file the limits allow; a larger one is refused before it is read.
constexpr std::size_t MaxFileSize = 30 + HandFileMaxServer +
                                    HandFileSeats * (2 + HandFileMaxName + 4 * HandFileMaxDealt) +
                                    4 + HandFileMaxPackets * PacketRecordSize + 4;

// Walks one encoded character at a time and rejects a lead byte that cannot start a sequence
// (0x80..0xC1 and 0xF5 up), a continuation byte not of the form 10xxxxxx, and a sequence cut off
// by the end. Example: C3 A9 gives cp = (0x03 << 6) | 0x29 = 0xE9 and advances i by 2. An empty
// string is valid.
bool ValidUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int more = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + more, so that index must be below the size; this
        // test runs before any byte past the end is read.
        if (i + std::size_t(more) >= s.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += std::size_t(more) + 1;
    }
    return true;
}

// Appends fields to out in file order, least significant byte first, so Number(0x0102, 2) appends
// 02 then 01.
class Writer
{
public:
    void U8(std::uint8_t v) { out.push_back(v); }
    void Number(std::uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void Bytes(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    std::vector<std::uint8_t> out;
};

// Reads fields in order from a span it does not own, advancing at_. Any failing read returns false
// and keeps the first failure in error, so a caller can pass error on directly after any false.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Each read says what it was reading, so that a short file names the field it ends in.
    bool Number(std::uint64_t& v, int width, const char* what)
    {
        if (!Need(std::size_t(width), what))
            return false;
        v = 0;
        for (int i = 0; i < width; ++i)
            v |= std::uint64_t(bytes_[at_ + std::size_t(i)]) << (8 * i);
        at_ += std::size_t(width);
        return true;
    }
    bool Text(std::string& s, std::size_t limit, const char* what)
    {
        std::uint64_t n = 0;
        if (!Number(n, 1, what))
            return false;
        // The length is checked against the limit before the bytes are fetched, so an oversized
        // length is reported as such rather than as a truncated file.
        if (n > limit)
            return Fail(std::string(what) + " is " + std::to_string(n) + " bytes long, more than " +
                        std::to_string(limit));
        if (!Need(std::size_t(n), what))
            return false;
        s.assign(reinterpret_cast<const char*>(bytes_.data() + at_), std::size_t(n));
        at_ += std::size_t(n);
        if (!ValidUtf8(s))
            return Fail(std::string(what) + " is not UTF-8 text");
        return true;
    }
    bool Bytes(std::uint8_t* to, std::size_t n, const char* what)
    {
        if (!Need(n, what))
            return false;
        // Skipped when n is 0, where to can be the data of an empty vector.
        if (n > 0)
            std::memcpy(to, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool Fail(std::string message)
    {
        // Only the first failure is kept, so a later, vaguer message cannot replace the specific
        // one.
        if (error.empty())
            error = std::move(message);
        return false;
    }
    std::size_t At() const { return at_; }

    std::string error;

private:
    // at_ only advances after a successful Need, so it never passes the span's size and the
    // subtraction cannot wrap.
    bool Need(std::size_t n, const char* what)
    {
        if (bytes_.size() - at_ >= n)
            return true;
        return Fail("the file is truncated: it ends at byte " + std::to_string(bytes_.size()) +
                    " inside " + what);
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Returns a string that lives for the whole program, as the Reader's const char* field names
// require; seat must be 0..3.
const char* SeatNameField(int seat)
{
    static const char* const names[] = {"the name of seat 0", "the name of seat 1",
                                        "the name of seat 2", "the name of seat 3"};
    return names[seat];
}

const char* SeatCardsField(int seat)
{
    static const char* const names[] = {"the cards of seat 0", "the cards of seat 1",
                                        "the cards of seat 2", "the cards of seat 3"};
    return names[seat];
}

// Returns the first limit the hand breaks as a sentence, or an empty string when it fits.
// EncodeHandFile relies on it so that the one-byte lengths and counts it writes fit their casts.
// Offsets may repeat but not go back: 5, 5, 7 passes; 5, 4 fails at packet 1.
std::string CheckLimits(const HandFile& h)
{
    if (h.viewSeat >= HandFileSeats)
        return "the bottom seat " + std::to_string(h.viewSeat) + " is not 0..3";
    if (h.server.size() > HandFileMaxServer || !ValidUtf8(h.server))
        return "the server's name is longer than 255 bytes or not UTF-8";
    for (int i = 0; i < HandFileSeats; ++i) {
        const HandFileSeat& s = h.seats[std::size_t(i)];
        if (s.name.size() > HandFileMaxName || !ValidUtf8(s.name))
            return std::string(SeatNameField(i)) + " is longer than 64 bytes or not UTF-8";
        if (s.dealt.size() > HandFileMaxDealt)
            return std::string(SeatCardsField(i)) + " are more than 33";
    }
    if (h.packets.size() > HandFileMaxPackets)
        return "more than 4096 packets";
    for (std::size_t i = 1; i < h.packets.size(); ++i)
        if (h.packets[i].offsetMs < h.packets[i - 1].offsetMs)
            return "packet " + std::to_string(i) + " is earlier than the one before it";
    return {};
}

} // namespace

// Table-driven, reflected CRC-32. The table is built once, on the first call; each entry is one
// byte run through eight shift-and-xor steps. The register starts at all ones and is inverted at
// the end, so an empty span gives 0.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> EncodeHandFile(const HandFile& h, std::string* error)
{
    // The empty result is the failure signal, because a valid file always holds at least its
    // magic.
    if (std::string problem = CheckLimits(h); !problem.empty()) {
        if (error)
            *error = std::move(problem);
        return {};
    }
    Writer w;
    w.Bytes(HandFileMagic.data(), HandFileMagic.size());
    w.Number(HandFileVersion, 2);
    // Flags are always 0 in version 1, and DecodeHandFile refuses any other value.
    w.Number(0, 2);
    w.Number(h.handId, 8);
    // The signed start time is stored as its two's-complement bits and cast back on reading.
    w.Number(std::uint64_t(h.startedMs), 8);
    w.U8(h.viewSeat);
    // These casts are exact because CheckLimits capped the server name at 255 bytes, names at 64
    // and cards at 33.
    w.U8(std::uint8_t(h.server.size()));
    w.Bytes(h.server.data(), h.server.size());
    for (const HandFileSeat& s : h.seats) {
        w.U8(std::uint8_t(s.name.size()));
        w.Bytes(s.name.data(), s.name.size());
        w.U8(std::uint8_t(s.dealt.size()));
        for (const std::uint32_t card : s.dealt)
            w.Number(card, 4);
    }
    w.Number(h.packets.size(), 4);
    for (const HandFilePacket& p : h.packets) {
        w.Number(p.offsetMs, 4);
        w.Bytes(p.packet.data(), PacketSize);
    }
    // The checksum covers the magic through the last packet, that is, every byte already in out.
    w.Number(Crc32(w.out), 4);
    return std::move(w.out);
}

// Checks run in this order: wrong kind of file, impossible size, unknown version or flags, damage
// or truncation, and only then errors in single fields.
HandFileRead DecodeHandFile(std::span<const std::uint8_t> bytes)
{
    HandFileRead result;
    // Each failure returns a copy of result with ok false, carrying whatever part of the hand was
    // already filled.
    const auto fail = [&result](std::string message) {
        result.ok = false;
        result.error = std::move(message);
        return result;
    };
    if (bytes.size() < HandFileMagic.size() ||
        !std::equal(HandFileMagic.begin(), HandFileMagic.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }))
        return fail("not a Tolvane hand file");
    // The size is refused before any parsing, so the checksum and probe below never run over an
    // oversized span.
    if (bytes.size() > MaxFileSize)
        return fail("the file is larger than any hand file can be (" +
                    std::to_string(bytes.size()) + " bytes)");
    Reader r(bytes.subspan(HandFileMagic.size()));
    HandFile& h = result.hand;
    std::uint64_t v = 0;
    if (!r.Number(v, 2, "the version"))
        return fail(r.error);
    if (v != HandFileVersion)
        return fail("a hand file of version " + std::to_string(v) +
                    "; this program reads version " + std::to_string(HandFileVersion));
    if (!r.Number(v, 2, "the flags"))
        return fail(r.error);
    if (v != 0)
        return fail("unknown flags " + std::to_string(v) + " in the header");
    // The checksum covers the rest, so a damaged file is told apart from a wrong field.
    if (bytes.size() >= 4) {
        const std::size_t body = bytes.size() - 4;
        const std::uint32_t stored =
            std::uint32_t(bytes[body]) | std::uint32_t(bytes[body + 1]) << 8 |
            std::uint32_t(bytes[body + 2]) << 16 | std::uint32_t(bytes[body + 3]) << 24;
        // Below 30 bytes the fixed header cannot be whole, so the checksum is skipped and the
        // field reads below report where the file ends.
        if (bytes.size() >= 30 && Crc32(bytes.first(body)) != stored) {
            // A file cut short fails its checksum too; say which of the two it is when the
            // layout can tell.
            Reader probe(bytes.subspan(12));
            std::uint64_t skip = 0;
            std::string text;
            // The probe walks the header and seats again without keeping anything, only to learn
            // where the packet records start and how many the file claims.
            bool whole = probe.Number(skip, 8, "the hand id") &&
                         probe.Number(skip, 8, "the start time") &&
                         probe.Number(skip, 1, "the bottom seat") &&
                         probe.Text(text, HandFileMaxServer, "the server's name");
            for (int i = 0; whole && i < HandFileSeats; ++i) {
                whole = probe.Text(text, HandFileMaxName, SeatNameField(i)) &&
                        probe.Number(skip, 1, SeatCardsField(i));
                // skip holds the one-byte card count here, so the vector is at most 255 × 4 bytes.
                std::vector<std::uint8_t> cards(std::size_t(std::min<std::uint64_t>(skip, 255)) *
                                                4);
                whole = whole && probe.Bytes(cards.data(), cards.size(), SeatCardsField(i));
            }
            whole = whole && probe.Number(skip, 4, "the number of packets");
            // Example: with no names, no cards and 2 packets, the count ends at probe offset 30,
            // so the file needs 12 + 30 + 2 × 276 + 4 = 598 bytes; a 500-byte file is reported as
            // truncated.
            if (whole && skip <= HandFileMaxPackets &&
                bytes.size() < 12 + probe.At() + skip * PacketRecordSize + 4)
                return fail("the file is truncated: " + std::to_string(bytes.size()) +
                            " bytes where its " + std::to_string(skip) + " packets need " +
                            std::to_string(12 + probe.At() + skip * PacketRecordSize + 4));
            // rfind(prefix, 0) == 0 tests that the probe's error starts with the truncation
            // wording; any other probe failure, such as bad UTF-8, is reported as damage.
            if (!whole && probe.error.rfind("the file is truncated", 0) == 0)
                return fail(probe.error);
            return fail("the file is damaged: its checksum does not match");
        }
    }
    // The reader started after the magic and has consumed the version and flags, so it continues
    // at file byte 12.
    if (!r.Number(h.handId, 8, "the hand id"))
        return fail(r.error);
    if (!r.Number(v, 8, "the start time"))
        return fail(r.error);
    h.startedMs = std::int64_t(v);
    if (!r.Number(v, 1, "the bottom seat"))
        return fail(r.error);
    if (v >= HandFileSeats)
        return fail("the bottom seat " + std::to_string(v) + " is not 0..3");
    h.viewSeat = std::uint8_t(v);
    if (!r.Text(h.server, HandFileMaxServer, "the server's name"))
        return fail(r.error);
    for (int i = 0; i < HandFileSeats; ++i) {
        HandFileSeat& s = h.seats[std::size_t(i)];
        if (!r.Text(s.name, HandFileMaxName, SeatNameField(i)) ||
            !r.Number(v, 1, SeatCardsField(i)))
            return fail(r.error);
        if (v > HandFileMaxDealt)
            return fail(std::string(SeatCardsField(i)) + " are " + std::to_string(v) +
                        ", more than 33");
        // The count was checked against 33 first, so resize allocates at most 33 words.
        s.dealt.resize(std::size_t(v));
        for (std::uint32_t& card : s.dealt) {
            std::uint64_t word = 0;
            if (!r.Number(word, 4, SeatCardsField(i)))
                return fail(r.error);
            card = std::uint32_t(word);
        }
    }
    if (!r.Number(v, 4, "the number of packets"))
        return fail(r.error);
    if (v > HandFileMaxPackets)
        return fail("the file claims " + std::to_string(v) + " packets, more than 4096");
    // Capped at 4096 first, so a hostile count cannot force a large allocation.
    h.packets.resize(std::size_t(v));
    // Offsets are unsigned, so starting at 0 lets the first packet have any offset.
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < h.packets.size(); ++i) {
        HandFilePacket& p = h.packets[i];
        if (!r.Number(v, 4, "a packet's time") || !r.Bytes(p.packet.data(), PacketSize, "a packet"))
            return fail(r.error);
        p.offsetMs = std::uint32_t(v);
        if (p.offsetMs < last)
            return fail("packet " + std::to_string(i) + " is earlier than the one before it");
        last = p.offsetMs;
    }
    // Only consumed here; its value was already compared above for any file of 30 bytes or more.
    if (!r.Number(v, 4, "the checksum"))
        return fail(r.error);
    // r counts from the end of the magic, so the magic's size is added back before comparing with
    // the whole span.
    if (r.At() + HandFileMagic.size() != bytes.size())
        return fail("the file has " + std::to_string(bytes.size() - r.At() - HandFileMagic.size()) +
                    " bytes after its end");
    result.ok = true;
    return result;
}

// Writes to path + ".part" and renames that onto path, so the target is replaced in one step only
// once the new bytes are complete; on any failure the part file is removed and error says why.
bool SaveHandFile(const std::string& path, const HandFile& hand, std::string& error)
{
    const std::vector<std::uint8_t> bytes = EncodeHandFile(hand, &error);
    // Empty bytes means EncodeHandFile refused the hand and has already filled error.
    if (bytes.empty())
        return false;
    const std::string temporary = path + ".part";
    // A new file of our own: a stale .part, or a link someone left there, is removed (never
    // followed), and one put back between the two calls fails the write.
    ::unlink(temporary.c_str());
    // O_EXCL fails if the name exists again, even as a symbolic link; the 0666 bits are reduced by
    // the process umask.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    // A write may store fewer bytes than asked or be interrupted; the loop resumes after EINTR and
    // stops on any other error or a zero return.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    // errno is saved before close, which may overwrite it, so a failed write reports its own
    // cause.
    const int writeErrno = errno;
    if (::close(fd) != 0 || written != bytes.size()) {
        error = "cannot write " + temporary + ": " +
                std::strerror(written != bytes.size() ? writeErrno : errno);
        std::remove(temporary.c_str());
        return false;
    }
    // The file is complete and closed before the rename, so the target never holds a partial
    // write.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Reads the whole file into memory and decodes it; ok stays false on every error path here.
HandFileRead LoadHandFile(const std::string& path)
{
    HandFileRead result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = "cannot open " + path + ": " + std::strerror(errno);
        return result;
    }
    // The size comes from seeking to the end, so the cap is applied before the buffer is
    // allocated.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        result.error = "cannot read " + path;
        return result;
    }
    if (std::uint64_t(size) > MaxFileSize) {
        result.error = "not a hand file: " + path + " is larger than any hand file can be";
        return result;
    }
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        result.error = "cannot read " + path;
        return result;
    }
    // DecodeHandFile applies the same cap again, along with every other check.
    return DecodeHandFile(bytes);
}

} // namespace wire
