/*
 * Pins down the bit layout of Buffer and what its reads give when data runs short. Writes append
 * at mWriteBit and reads advance mReadBit, so one buffer can be filled and read back without a
 * reset. Bits fill each byte from the lowest upwards, and fields need not begin on a byte
 * boundary. Reads carry no error result: missing data comes back as zero or an empty string, so a
 * caller has to use AtEnd to tell the difference.
 */
#include "talvoappframework/core/Buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Talvo::Buffer;

namespace {

// An empty buffer gives a null data pointer, which is turned into an empty vector here.
std::vector<uint8_t> Bytes(const Buffer& b)
{
    const uint8_t* p = b.GetDataPtr();
    return p ? std::vector<uint8_t>(p, p + b.GetDataLen()) : std::vector<uint8_t>();
}

// Writing does not move the read position, so the returned buffer can be read from its first byte
// at once.
Buffer FromBytes(const std::vector<uint8_t>& bytes)
{
    Buffer b;
    b.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    return b;
}

// One row of the layout table. The name becomes part of the test name, so it must be unique and
// made of letters, digits or underscores.
struct LayoutCase {
    const char* name;
    std::function<void(Buffer&)> write;
    std::vector<uint8_t> bytes;
    // Counts the bits written, without padding: 11 bits take two bytes, of which five bits are
    // padding.
    int bitLength;
};

// In the first row, 5 fills the low three bits as 101. Five ones of 0xFF complete that byte to
// 11111101, or 0xFD, and the other three land in the next byte as 0x07. In the second, 0xAB moved
// up by one bit plus the leading 1 is 0x157, stored as 0x57, 0x01.
const LayoutCase kLayoutCases[] = {
    {"ThreeBitsThenUnalignedByte", [](Buffer& b) { b.WriteNumBits(5, 3); b.WriteByte(0xFF); }, {0xFD, 0x07}, 11},
    {"OneBitThenByteSplitsAcrossBytes", [](Buffer& b) { b.WriteNumBits(1, 1); b.WriteByte(0xAB); }, {0x57, 0x01}, 9},
    {"PartialBitsLeaveZeroPadding", [](Buffer& b) { b.WriteNumBits(1, 3); }, {0x01}, 3},
    {"ThirtyTwoBitsLowestFirst", [](Buffer& b) { b.WriteNumBits(0x12345678, 32); }, {0x78, 0x56, 0x34, 0x12}, 32},
    {"AllOnesThirtyTwoBits", [](Buffer& b) { b.WriteNumBits(-1, 32); }, {0xFF, 0xFF, 0xFF, 0xFF}, 32},
    {"ZeroBitsWriteNothing", [](Buffer& b) { b.WriteNumBits(7, 0); }, {}, 0},
    {"ShortIsLittleEndian", [](Buffer& b) { b.WriteShort(0x1234); }, {0x34, 0x12}, 16},
    {"NegativeShort", [](Buffer& b) { b.WriteShort(-1); }, {0xFF, 0xFF}, 16},
    {"LongIsLittleEndian", [](Buffer& b) { b.WriteLong(0x12345678); }, {0x78, 0x56, 0x34, 0x12}, 32},
    {"LongOne", [](Buffer& b) { b.WriteLong(1); }, {0x01, 0x00, 0x00, 0x00}, 32},
    {"StringIsLengthThenBytes", [](Buffer& b) { b.WriteString("abc"); }, {0x03, 0x00, 0x61, 0x62, 0x63}, 40},
    {"EmptyStringIsTwoZeroBytes", [](Buffer& b) { b.WriteString(""); }, {0x00, 0x00}, 16},
    {"BooleansAreOneByte", [](Buffer& b) { b.WriteBoolean(true); b.WriteBoolean(false); }, {0x01, 0x00}, 16},
    {"ShortAtOddBitOffset", [](Buffer& b) { b.WriteNumBits(1, 1); b.WriteShort(-1); }, {0xFF, 0xFF, 0x01}, 17},
};

class BufferLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BufferLayoutTest, StoresExpectedBytes)
{
    const LayoutCase& c = GetParam();
    Buffer b;
    c.write(b);
    EXPECT_EQ(Bytes(b), c.bytes);
    EXPECT_EQ(b.mBitLength, c.bitLength);
    EXPECT_EQ(b.GetDataLen(), static_cast<int>(c.bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Buffer, BufferLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace

TEST(Buffer, MixedRecordAtOddOffsetReadsBack)
{
    // The first three bits push each later field off the byte boundary. The fields add up to 3 + 8
    // + 16 + 32 + 56 + 8 + 5 = 128 bits, exactly 16 bytes, so no padding is left at the end. Reads
    // must use the same order and widths as the writes, since the buffer stores no field types.
    Buffer b;
    b.WriteNumBits(5, 3);
    b.WriteByte(0xFF);
    b.WriteShort(-2);
    b.WriteLong(-123456789);
    b.WriteString("hello");
    b.WriteBoolean(true);
    b.WriteNumBits(-3, 5);

    EXPECT_EQ(b.ReadNumBits(3, false), 5);
    EXPECT_EQ(b.ReadByte(), 0xFF);
    EXPECT_EQ(b.ReadShort(), -2);
    EXPECT_EQ(b.ReadLong(), -123456789);
    EXPECT_EQ(b.ReadString(), "hello");
    EXPECT_TRUE(b.ReadBoolean());
    // In five bits -3 is 11101. Without sign extension the same bits would read as 29.
    EXPECT_EQ(b.ReadNumBits(5, true), -3);
    EXPECT_TRUE(b.AtEnd());
}

TEST(Buffer, SignExtensionFollowsLastBitRead)
{
    Buffer b;
    b.WriteNumBits(11, 4);  // bits 1, 1, 0, 1
    // The fourth bit is 1 and counts as the sign, so 11 becomes 11 - 16 = -5.
    EXPECT_EQ(b.ReadNumBits(4, true), -5);
    b.SeekFront();
    EXPECT_EQ(b.ReadNumBits(4, false), 11);
    b.SeekFront();
    EXPECT_EQ(b.ReadNumBits(3, true), 3);  // last bit read is 0
}

TEST(Buffer, ReadsFromRawBytes)
{
    EXPECT_EQ(FromBytes({0xFF, 0xFF}).ReadShort(), -1);
    EXPECT_EQ(FromBytes({0x01, 0x00, 0x00, 0x00}).ReadLong(), 1);
    EXPECT_TRUE(FromBytes({0x02}).ReadBoolean());  // any non-zero byte is true
    EXPECT_FALSE(FromBytes({0x00}).ReadBoolean());
}

TEST(Buffer, ReadingPastTheEndYieldsZeros)
{
    Buffer b;
    b.WriteNumBits(1, 3);
    EXPECT_FALSE(b.AtEnd());
    EXPECT_EQ(b.ReadByte(), 1);  // three bits and the zero padding
    // The read position moves past the 3 written bits to the end of the stored byte and then stays
    // there, however many reads follow.
    EXPECT_EQ(b.mReadBit, 8);
    EXPECT_TRUE(b.AtEnd());
    EXPECT_EQ(b.ReadByte(), 0);
    EXPECT_EQ(b.mReadBit, 8);
    EXPECT_EQ(b.ReadNumBits(8, true), 0);
    EXPECT_EQ(b.mReadBit, 8);
}

TEST(Buffer, UnalignedByteNeedsTheFollowingByte)
{
    Buffer b;
    b.WriteByte(0xF0);
    b.ReadNumBits(4, false);
    // At bit 4 a whole byte would need bits 4 to 11, but storage ends at bit 8. ReadByte gives 0
    // and does not advance, so the four remaining bits can still be fetched with ReadNumBits.
    EXPECT_EQ(b.ReadByte(), 0);  // only four bits left in storage
    EXPECT_EQ(b.mReadBit, 4);
    EXPECT_EQ(b.ReadNumBits(8, false), 0x0F);  // bit reads stop at the storage end
    EXPECT_EQ(b.mReadBit, 8);
}

TEST(Buffer, TruncatedRecordReadsAsZeroFields)
{
    // Reading works on a const Buffer and still advances its read position, so the three reads
    // below follow one another.
    const Buffer b = FromBytes({0x34, 0x12, 0x05});
    EXPECT_EQ(b.ReadLong(), 0x00051234);  // missing high byte reads as 0
    EXPECT_EQ(b.ReadShort(), 0);
    EXPECT_EQ(b.ReadString(), "");
}

TEST(Buffer, StringsRoundTripUpTo32767Bytes)
{
    // 32767 is the largest length that fits a signed 16-bit number. The byte written after the
    // text shows that reading stops exactly at its end.
    const std::string longest(32767, 'x');
    Buffer b;
    b.WriteString(longest);
    b.WriteByte(0x5A);
    EXPECT_EQ(b.ReadString(), longest);
    EXPECT_EQ(b.ReadByte(), 0x5A);
}

TEST(Buffer, OverlongStringReadsBackEmptyAfterItsLength)
{
    std::string text(32768, 'y');
    text[0] = 'q';
    Buffer b;
    b.WriteString(text);
    // The stored length 32768 is -32768 as a signed 16-bit number. ReadString consumes those 16
    // bits but none of the text, so the next read meets the text's first letter instead of the
    // following field.
    EXPECT_EQ(b.ReadString(), "");
    EXPECT_EQ(b.mReadBit, 16);
    EXPECT_EQ(b.ReadByte(), 'q');
}

TEST(Buffer, NewAndClearedBuffersAreEmpty)
{
    Buffer b;
    EXPECT_EQ(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.GetDataLen(), 0);
    EXPECT_TRUE(b.AtEnd());

    b.WriteLong(7);
    // Moves the read position off 0, so that the check after Clear shows it was reset.
    b.ReadByte();
    b.Clear();
    EXPECT_EQ(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.GetDataLen(), 0);
    EXPECT_EQ(b.mReadBit, 0);
    EXPECT_EQ(b.mWriteBit, 0);
}

TEST(Buffer, SeekFrontRewindsReadingOnly)
{
    Buffer b;
    b.WriteByte(1);
    EXPECT_EQ(b.ReadByte(), 1);
    b.SeekFront();
    // Had SeekFront moved the write position too, this byte would have replaced the first one.
    b.WriteByte(2);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(b.ReadByte(), 1);
    EXPECT_EQ(b.ReadByte(), 2);
}

TEST(BufferDeathTest, BitCountAbove32IsACallerBug)
{
    Buffer b;
    // EXPECT_DEATH runs the call in a child process, so the assertion does not end the test
    // program and b stays unchanged here.
    EXPECT_DEATH(b.WriteNumBits(0, 33), "failed assertion");
    EXPECT_DEATH(b.ReadNumBits(33, false), "failed assertion");
}
