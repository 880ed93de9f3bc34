/*
 * Checks both directions of the clipboard's text conversion between Latin-1 and UTF-8, including
 * input that one side cannot represent.
 */
#include "talvoappframework/platform/Clipboard.h"

#include <gtest/gtest.h>

namespace {

using namespace Talvo;

TEST(ClipboardTextTest, EightBitTextRoundTripsThroughUtf8)
{
    std::string all;
    // Zero is left out; each byte from 0x80 up takes two in UTF-8, as E9 becoming C3 A9.
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(all)), all);
    EXPECT_EQ(Latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
}

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::string latin1;
};
// Literals are split after a hex escape because a following b would be read as another hex digit.
const Utf8Case kUtf8Cases[] = {
    {"CharacterBeyondLatin1", "a\xE2\x82\xAC" "b", "a?b"},
    {"FourByteCharacter", "\xF0\x9F\x98\x80", "?"},
    {"StrayContinuationByte", "a\x80" "b", "a?b"},
    {"SequenceCutByTheEnd", "a\xC3", "a?"},
    {"LeadWithoutContinuation", "\xC3" "b", "?b"},
    {"OverlongZeroIsNoZeroByte", std::string("a\xC0\x80" "b"), "a?b"},
};

TEST(ClipboardTextTest, HostTextTheFrameworkCannotHoldBecomesQuestionMarks)
{
    for (const Utf8Case& c : kUtf8Cases)
        EXPECT_EQ(Utf8ToLatin1(c.utf8), c.latin1) << c.name;
}

} // namespace
