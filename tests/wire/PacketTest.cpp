/*
 * Pins down Packet's accessors on its 272 bytes: little-endian integers and the big-endian 32-bit
 * pair. Reads past the end give 0, writes past it do nothing, Field is clipped at the end, and
 * From zero-fills after a short source.
 */
#include "wire/Packet.h"

#include <gtest/gtest.h>

using wire::Packet;

TEST(WirePacket, LittleEndianFieldsAndCheckedOffsets)
{
    Packet p;
    p.SetU32(8, 0x11223344);
    EXPECT_EQ(p[8], 0x44);
    EXPECT_EQ(p[11], 0x11);
    EXPECT_EQ(p.U32(8), 0x11223344u);
    EXPECT_EQ(p.U16(8), 0x3344);
    p.SetI32(20, -2);
    EXPECT_EQ(p.I32(20), -2);
    p.SetU8(271, 7);
    EXPECT_EQ(p.U8(271), 7);
    // Outside the packet: reads give 0, writes do nothing.
    EXPECT_EQ(p.U8(272), 0);
    // A field that does not fit whole reads 0: a U32 at 270 would need bytes up to 273.
    EXPECT_EQ(p.U32(270), 0u);
    EXPECT_EQ(p.U64(1000), 0u);
    const Packet before = p;
    p.SetU32(269, 0xFFFFFFFF);
    p.SetU8(5000, 1);
    EXPECT_EQ(p, before);
    // Field is clipped to what is left: 272 minus 260 gives 12.
    EXPECT_EQ(p.Field(260, 100).size(), 12u);
    EXPECT_TRUE(p.Field(272, 1).empty());

    // The stake of the hand result is the one big-endian number; 64-bit counts are little-endian.
    p.SetU32BE(8, 0x01020304);
    EXPECT_EQ(p[8], 0x01);
    EXPECT_EQ(p[11], 0x04);
    EXPECT_EQ(p.U32BE(8), 0x01020304u);
    p.SetU64(163, 0x0102030405060708ull);
    EXPECT_EQ(p[163], 0x08);
    EXPECT_EQ(p[170], 0x01);
    EXPECT_EQ(p.U64(163), 0x0102030405060708ull);
    p.SetU64(265, 1);
    EXPECT_EQ(p[265], 0) << "a count that would not fit is not written";

    const std::uint8_t three[] = {1, 2, 3};
    const Packet from = Packet::From(three);
    EXPECT_EQ(from[2], 3);
    EXPECT_EQ(from[3], 0);
}
