/*
 * Checks the text helpers: number parsing, formatting, entity decoding, case changes and
 * conversion between narrow and wide strings. Many tables are run through both the narrow and the
 * wide form of a function, which must agree. The parsers report success separately from the value
 * and set the value to 0 on failure, so a caller's default does not survive a failed parse. The
 * conversions work byte by byte and know nothing of text encodings.
 */
#include "talvoappframework/core/Common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

// Copies character by character, which is enough for the plain ASCII texts in the tables.
std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

struct IntCase {
    const char* text;
    bool ok;
    int value;
};

// A 0x prefix counts just at the very start, so -0x1F and 00x5 fail. A lone minus or 0x passes as
// 0 although no digit follows. 4294967297 is 2^32 + 1, which leaves 1 in 32 bits.
const IntCase kIntCases[] = {
    {"0", true, 0},
    {"42", true, 42},
    {"-12", true, -12},
    {"0x1F", true, 31},
    {"0X1f", true, 31},
    {"0xabcDEF", true, 0xABCDEF},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"4294967297", true, 1},  // wraps around, not detected
    {"-", true, 0},
    {"0x", true, 0},
    {"", false, 0},
    {"x1F", false, 0},
    {"-0x1F", false, 0},
    {"00x5", false, 0},
    {" 12", false, 0},
    {"12 ", false, 0},
    {"+5", false, 0},
    {"1.5", false, 0},
    {"12a", false, 0},
    {"0x1G", false, 0},
    {"1F", false, 0},
};

// GoogleTest uses this to show the row's text when a case fails, instead of the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const IntCase& c)
{
    return os << '"' << c.text << '"';
}

class StringToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StringToIntTest, NarrowAndWideAgree)
{
    const IntCase& c = GetParam();
    // No row expects 99, so a parser that leaves the value untouched is caught, in the failing
    // rows too.
    int value = 99;
    EXPECT_EQ(Talvo::StringToInt(c.text, &value), c.ok);
    EXPECT_EQ(value, c.value);
    value = 99;
    EXPECT_EQ(Talvo::StringToIntWide(Widen(c.text), &value), c.ok);
    EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Common, StringToIntTest, ::testing::ValuesIn(kIntCases));

struct DoubleCase {
    const char* text;
    bool ok;
    double value;
};

// Digits are optional on either side of the point, and even a lone point or minus passes as 0.
// Exponents, a second point, a plus sign and blanks are refused.
const DoubleCase kDoubleCases[] = {
    {"3.25", true, 3.25},
    {"-.5", true, -0.5},
    {"10", true, 10},
    {"0.125", true, 0.125},
    {"7.", true, 7},
    {".", true, 0},
    {"-", true, 0},
    {"", false, 0},
    {"1e5", false, 0},
    {"1.2.3", false, 0},
    {"1,", false, 0},
    {" 1", false, 0},
    {"+1", false, 0},
    {"1.5x", false, 0},
};

std::ostream& operator<<(std::ostream& os, const DoubleCase& c)
{
    return os << '"' << c.text << '"';
}

class StringToDoubleTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(StringToDoubleTest, NarrowAndWideAgree)
{
    const DoubleCase& c = GetParam();
    double value = 99;
    EXPECT_EQ(Talvo::StringToDouble(c.text, &value), c.ok);
    EXPECT_DOUBLE_EQ(value, c.value);
    value = 99;
    EXPECT_EQ(Talvo::StringToDoubleWide(Widen(c.text), &value), c.ok);
    EXPECT_DOUBLE_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Common, StringToDoubleTest, ::testing::ValuesIn(kDoubleCases));

} // namespace

TEST(Common, MinusZeroParsesAsNegativeZero)
{
    double value = 1;
    EXPECT_TRUE(Talvo::StringToDouble("-0", &value));
    EXPECT_EQ(value, 0.0);
    // Negative zero equals 0.0 in a comparison, so the sign bit has to be asked for separately.
    EXPECT_TRUE(std::signbit(value));
}

class StrFormatLengthTest : public ::testing::TestWithParam<int> {};

TEST_P(StrFormatLengthTest, ReturnsWholeText)
{
    const std::string text(static_cast<size_t>(GetParam()), 'a');
    // EXPECT_TRUE: a failure would otherwise print megabytes of text.
    EXPECT_TRUE(Talvo::StrFormat("%s", text.c_str()) == text);
    // Every retry must format the arguments from their start again.
    EXPECT_TRUE(Talvo::StrFormat("%s-%d-%s", text.c_str(), 42, "end") == text + "-42-end");
}

// The lengths lie just below, at and just above 160 and 320, where an off-by-one in growing the
// text buffer would show; the long ones need many growth steps.
INSTANTIATE_TEST_SUITE_P(Common, StrFormatLengthTest,
                         ::testing::Values(0, 1, 159, 160, 161, 319, 320, 321, 5000, 1000000));

TEST(Common, StrFormatHoldsLargestSizeAndCutsBeyond)
{
    // 1310720 is 160 doubled 13 times.
    const std::string largest(1310720, 'b');
    EXPECT_TRUE(Talvo::StrFormat("%s", largest.c_str()) == largest);
    // The full text would have 1310721 characters. The result is cut to the limit without any sign
    // of it, and the exclamation mark is lost.
    EXPECT_TRUE(Talvo::StrFormat("%s!", largest.c_str()) == largest);
}

struct DecodeCase {
    const char* in;
    const char* out;
};

// Whatever stands between an ampersand and the next semicolon is taken as an entity name. An
// unknown name is dropped and leaves just the ampersand, which is how " Jerry" disappears. Names
// are case-sensitive, and without a semicolon the text stays as it is.
const DecodeCase kDecodeCases[] = {
    {"a &lt; b", "a < b"},
    {"&gt;&amp;&quot;&apos;", ">&\"'"},
    {"x&nbsp;y", "x y"},
    {"line&cr;", "line\n"},
    {"&#65;", "&"},
    {"&LT;", "&"},
    {"&;", "&"},
    {"Tom & Jerry; Co", "Tom & Co"},
    {"A &amp B", "A &amp B"},
    {"&amp;lt;", "&lt;"},  // single pass
    {"plain", "plain"},
    {"", ""},
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c)
{
    return os << '"' << c.in << '"';
}

class XMLDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(XMLDecodeTest, NarrowAndWideAgree)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Talvo::XMLDecodeString(std::string(c.in)), c.out);
    EXPECT_EQ(Talvo::XMLDecodeString(Widen(c.in)), Widen(c.out));
}

INSTANTIATE_TEST_SUITE_P(Common, XMLDecodeTest, ::testing::ValuesIn(kDecodeCases));

TEST(Common, CaseConversionTouchesOnlyAsciiLetters)
{
    const std::string text = "aZ1-\xE9\xC9";
    // The two bytes above 0x7F are a lower and an upper case letter in Latin-1. They must pass
    // through unchanged, whatever the locale.
    EXPECT_EQ(Talvo::StringToUpper(text), "AZ1-\xE9\xC9");
    EXPECT_EQ(Talvo::StringToLower(text), "az1-\xE9\xC9");
    EXPECT_EQ(Talvo::StringToUpperWide(L"abC9"), L"ABC9");
}

TEST(Common, NarrowingKeepsLowByte)
{
    const std::wstring wide(1, static_cast<wchar_t>(0x100));
    // 0x100 has the low byte 0. WStringToString keeps it as a character, giving a string of length
    // 1, while toNarrowString below treats the zero as the end of the text.
    EXPECT_EQ(Talvo::WStringToString(wide), std::string(1, '\0'));
    // The literal is split so that the b is not read as another hex digit. 0x141 loses its high
    // part and becomes 0x41, the letter A.
    EXPECT_EQ(Talvo::WStringToTalvoString(L"a\x141" L"b"), "aAb");
    EXPECT_EQ(Talvo::toNarrowString(wide.c_str(), 1), "");
}

TEST(Common, WideningIsSignedAndRoundTripsEveryByte)
{
    const char high = static_cast<char>(0x80);
    // The byte is widened as a signed number, so 0x80 becomes -128 rather than 128. Wide text
    // holding such characters must not be compared with real Unicode values.
    EXPECT_EQ(Talvo::toWideString(&high, 1), std::wstring(1, static_cast<wchar_t>(-128)));

    std::string bytes;
    // Begins at 1 because the conversions end at a zero byte.
    for (int b = 1; b <= 255; ++b)
        bytes.push_back(static_cast<char>(b));
    const std::wstring wide = Talvo::toWideString(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(wide.size(), bytes.size());
    EXPECT_EQ(Talvo::toNarrowString(wide.c_str(), static_cast<int>(wide.size())), bytes);
}

TEST(Common, ConversionsStopAtFirstZero)
{
    // The count is an upper limit: five characters are offered, but the zero after the second ends
    // the text.
    EXPECT_EQ(Talvo::toWideString("ab\0cd", 5), L"ab");
    EXPECT_EQ(Talvo::toNarrowString(L"ab\0cd", 5), "ab");
}

TEST(Common, NarrowingLongTextIsCutAt1023)
{
    const std::wstring wide(2000, L'w');
    // Besides the count passed in, toNarrowString has a limit of its own, and the rest is dropped
    // without notice.
    EXPECT_EQ(Talvo::toNarrowString(wide.c_str(), 2000), std::string(1023, 'w'));
}
