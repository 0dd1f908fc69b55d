// One 272-byte protocol packet with bounds-checked field access.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class Packet
{
public:
    static constexpr int Size = 272;
    static constexpr int CommandOffset = 3;
    static constexpr int TokenOffset = 260;

    Packet() { bytes_.fill(0); }
    explicit Packet(int command) : Packet() { set8(CommandOffset, command); }
    static Packet fromBytes(const char* data); // exactly Size bytes

    int command() const { return bytes_[CommandOffset]; }

    // Reads outside 0..271 give 0 and writes there are dropped: a field layout mistake can
    // never touch memory outside the packet.
    int get8(int offset) const;
    std::uint32_t get32le(int offset) const;
    void set8(int offset, int value);
    void set32le(int offset, std::uint32_t value);
    void set32be(int offset, std::uint32_t value);
    void set64le(int offset, std::uint64_t value);

    // Text fields, each ending at the first zero byte or at the end of [offset, offset + width).
    QByteArray rawText(int offset, int width) const;
    // Every byte one character (accounts, avatar codes, addresses).
    void setSingleByteText(int offset, int width, const QByteArray& latin1);
    // GBK bytes, never splitting a two-byte character at the end of the field.
    void setDoubleByteText(int offset, int width, const QString& text);
    // Two bytes per character; characters that are single bytes in GBK are left out.
    void setPairText(int offset, int width, const QString& text);

    const char* data() const { return reinterpret_cast<const char*>(bytes_.data()); }
    QByteArray toByteArray() const { return QByteArray(data(), Size); }
    bool operator==(const Packet& other) const { return bytes_ == other.bytes_; }

private:
    void fillField(int offset, int width, const QByteArray& bytes);
    std::array<std::uint8_t, Size> bytes_;
};

// GBK conversion shared by the text setters and the chat path.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
