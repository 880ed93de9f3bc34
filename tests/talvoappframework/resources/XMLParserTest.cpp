/*
 * Writes small XML documents to a temporary file, reads them back through XMLParser and compares
 * what comes out. Table rows run through one parameterized test: ReadAll pulls items until the
 * parser stops, Render turns each into a line of text, and the row states the expected lines, the
 * error text and the line number where reading ended. One table covers syntax, the other byte
 * encodings. The separate tests cover what a row cannot show: a missing file, an element reused
 * between reads, very deep nesting, and the memory held by kept items.
 */
#include "talvoappframework/resources/XMLParser.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Talvo::XMLElement;
using Talvo::XMLParser;

// One line per item, so a table row states a whole read:
// "<section|name k=v>", "</section|name>", "T:text", "?target|body".
std::string Render(const XMLElement& e)
{
    // Attributes come out in the container's order, not the document's: the row that writes b,
    // then a lone slash, then c expects "/= b=1 c=2". New rows must list attributes sorted by
    // name.
    std::string attributes;
    for (const auto& [name, value] : e.mAttributes)
        attributes += " " + name + "=" + value;
    switch (e.mType) {
    case XMLElement::TYPE_START: return "<" + e.GetSection() + "|" + e.mValue + attributes + ">";
    case XMLElement::TYPE_END: return "</" + e.GetSection() + "|" + e.mValue + ">";
    case XMLElement::TYPE_TEXT: return "T:" + e.mValue;
    case XMLElement::TYPE_INSTRUCTION: return "?" + e.mValue + "|" + e.mInstruction;
    // An unforeseen type prints as its number, so the mismatch shows up in the compared list.
    default: return "type " + std::to_string(e.mType);
    }
}

struct ReadResult {
    std::vector<std::string> items;
    std::string              error;  // empty when the read did not fail
    int                      line = 0;
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and cannot
// stand in a function that returns a result. If the file does not open, the loop ends at once and
// the result carries the open error.
ReadResult ReadAll(const std::string& bytes)
{
    const std::string path = TalvoTest::MakeTempDir("xml") + "/in.xml";
    EXPECT_TRUE(TalvoTest::WriteFile(path, bytes));
    XMLParser parser;
    ReadResult result;
    EXPECT_TRUE(parser.OpenFile(path));
    XMLElement element;
    // Bounded: a reader that stops consuming must fail the test, not hang it.
    while (result.items.size() < 100 && parser.NextElement(&element))
        result.items.push_back(Render(element));
    // Asked only after the loop, since NextElement returns false both at a normal end and on a
    // failure; HasFailed tells the two apart.
    if (parser.HasFailed())
        result.error = parser.GetErrorText();
    result.line = parser.GetCurrentLineNum();
    return result;
}

// One table row. The name also becomes part of the gtest test name, so it must be unique within
// its table and use only letters, digits and underscores. The line is the parser's count when
// reading stopped, not the line of the last item.
struct XmlCase {
    const char*              name;
    std::string              input;
    std::vector<std::string> items;
    std::string              error;
    int                      line;
};

// gtest finds this by argument-dependent lookup and prints the row's name on failure; without it
// the parameter would appear as a dump of raw bytes.
std::ostream& operator<<(std::ostream& os, const XmlCase& c)
{
    return os << c.name;
}

class XMLParserReadTest : public ::testing::TestWithParam<XmlCase> {};

TEST_P(XMLParserReadTest, ReadsItemsErrorAndLine)
{
    const XmlCase& c = GetParam();
    const ReadResult r = ReadAll(c.input);
    EXPECT_EQ(r.items, c.items);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.line, c.line);
}

// Must stay above the tables that copy it: namespace-scope objects in one source file are
// initialized in order of definition, so a table placed earlier would copy a string not yet
// constructed.
const std::string kEOF = "Unexpected End of File";

const XmlCase kSyntaxCases[] = {
    {"EmptyFileEndsWithoutFailure", "", {}, "", 1},
    {"WhitespaceOnlyEndsWithoutFailure", " \r\n\t \n", {}, "", 3},
    {"NestedTagsCarryTheirSections", "<a><b>hi there</b></a>",
     {"<|a>", "<a|b>", "T:hi there", "</a/b|b>", "</a|a>"}, "", 1},
    {"AttributesWithBlanksEmptyAndBareValues", "<a b = \"1\" c=\"\" d e=f></a>",
     {"<|a b=1 c= d= e=f>", "</a|a>"}, "", 1},
    {"SingleQuotesAreOrdinary", "<a b='c'></a>", {"<|a b='c'>", "</a|a>"}, "", 1},
    {"RepeatedNameKeepsLastValue", "<a b=\"1\" b=\"2\"></a>", {"<|a b=2>", "</a|a>"}, "", 1},
    {"LoneSlashBetweenAttributesIsAnAttribute", "<a b=\"1\" / c=\"2\"></a>",
     {"<|a /= b=1 c=2>", "</a|a>"}, "", 1},
    {"QuotedEqualsStaysInValue", "<a href=\"x=y\"></a>", {"<|a href=x=y>", "</a|a>"}, "", 1},
    {"EmptyElementByName", "<r><a/></r>", {"<|r>", "<r|a>", "</r/a|a>", "</r|r>"}, "", 1},
    {"EmptyElementAfterQuotedValue", "<r><a b=\"c\"/></r>",
     {"<|r>", "<r|a b=c>", "</r/a|a>", "</r|r>"}, "", 1},
    {"EmptyElementAfterBlank", "<r><a b=\"c\" /></r>",
     {"<|r>", "<r|a b=c>", "</r/a|a>", "</r|r>"}, "", 1},
    {"QuotedValueEndingInSlashStaysValue", "<r><i path=\"gfx/\"></i></r>",
     {"<|r>", "<r|i path=gfx/>", "</r/i|i>", "</r|r>"}, "", 1},
    {"UnquotedValueEndingInSlashClosesTag", "<i path=gfx/>", {"<|i path=gfx>", "</i|i>"}, "", 1},
    {"QuotedSlashThenClosingSlash", "<i path=\"gfx/\"/>", {"<|i path=gfx/>", "</i|i>"}, "", 1},
    {"TextWhitespaceCollapses", "<a>\n  x \t\r\n  y  </a>", {"<|a>", "T:x y", "</a|a>"}, "", 3},
    {"QuotedTextKeepsQuotesBlanksAndBrackets", "<a> \"x  <y>\" z</a>",
     {"<|a>", "T:\"x  <y>\" z", "</a|a>"}, "", 1},
    {"CommentWithBlankIsSkipped", "<!-- note\n -->\n<a></a>", {"<|a>", "</a|a>"}, "", 3},
    {"CommentWithoutBlankIsATag", "<!--x--></!--x-->", {"<|!--x-->", "</!--x--|!--x-->"}, "", 1},
    {"InstructionKeepsLeadingBlank", "<?xml version=\"1.0\"?><a/>",
     {"?xml| version=\"1.0\"", "<|a>", "</a|a>"}, "", 1},
    {"EntitiesDecodeInTextAndAttributes", "<a b=\"&quot;x&quot;\">&lt;b&gt; &amp; &foo;</a>",
     {"<|a b=\"x\">", "T:<b> & &", "</a|a>"}, "", 1},
    {"SlashInANameOpensTwoLevels", "<\"a/b\"><c/></b></a>",
     {"<|a/b>", "<a/b|c>", "</a/b/c|c>", "</a/b|b>", "</a|a>"}, "", 1},
    {"LeadingSlashInANameReturnsToTheTop", "<\"/x\"></x></a>", {"<|/x>", "<//x|x>"}, "Unexpected End", 1},
    {"EmptyNameAtTheTopOpensNothing", "<></>", {"<|>"}, "Unexpected End", 1},
    {"EmptyNameInsideOpensALevel", "<a><></></a>", {"<|a>", "<a|>", "</a/|>", "</a|a>"}, "", 1},

    {"TextAfterLastTag", "<a></a>\ntail", {"<|a>", "</a|a>"}, kEOF, 2},
    {"CutOffInsideTag", "<a b=\"c", {}, kEOF, 1},
    {"CutOffWithElementsOpen", "<r>\n<i/>\n", {"<|r>", "<r|i>", "</r/i|i>"}, kEOF, 3},
    {"EndTagAtTopLevel", "</a>", {}, "Unexpected End", 1},
    {"EndTagDoesNotMatch", "<a>\n</b>", {"<|a>"}, "End 'b' Doesn't Match Start 'a'", 2},
    {"LessThanInsideTag", "<a <b>", {}, "Unexpected '<'", 1},
    {"GreaterThanInText", "<a>x></a>", {"<|a>"}, "Unexpected '>'", 1},
    {"GreaterThanFirst", ">", {}, "Unexpected '>'", 1},
    {"ControlCharacter", "<a>\x01</a>", {"<|a>"}, "Illegal Character", 1},
    {"LineFeedInQuotesCounts", "<a b=\"1\n2\">\n</b>", {"<|a b=1\n2>"}, "End 'b' Doesn't Match Start 'a'", 3},
    {"LineFeedInInstructionCounts", "<?x a\nb?>\n</a>", {"?x| a\nb"}, "Unexpected End", 3},
};

INSTANTIATE_TEST_SUITE_P(Syntax, XMLParserReadTest, ::testing::ValuesIn(kSyntaxCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Encodes text as UTF-16 with a leading byte order mark, in either byte order. The result holds
// zero bytes for ordinary letters, so it must travel as a std::string with its length, never as a
// C string.
std::string Utf16(const std::u32string& text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const auto unit = [&](uint32_t u) {
        const char low = static_cast<char>(u & 0xFF);
        const char high = static_cast<char>(u >> 8);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (char32_t c : text) {
        // Characters beyond 16 bits become a surrogate pair. For U+10041 the offset is 0x41: its
        // upper ten bits are 0, giving 0xD800, and its lower ten are 0x41, giving 0xDC41. The
        // parser's result keeps the low 8 bits, 0x41, which is why that row expects "A".
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

// Each character is stored as its low 8 bits, so a document read through
// the right reader gives the same bytes as its Latin-1 form.
const std::vector<std::string> kLatin1Items = {"<|a b=\xE9>", "T:\xFC", "</a|a>"};

// The same document in several encodings must give the same items; without a mark, UTF-8 bytes
// pass through one by one. The five-byte sequence F8 88 80 81 9A decodes to 0x20005A, whose low
// byte is "Z". C0 AF and E0 80 AF are overlong forms of "/", and ED A0 80 is the surrogate 0xD800.
// A bad sequence where an item would begin reports an illegal character, but after text has begun
// it reads as the end of the file. The lone surrogate is built with an explicit length because its
// first byte is zero.
const XmlCase kEncodingCases[] = {
    {"EightBit", "<a b=\"\xE9\">\xFC</a>", kLatin1Items, "", 1},
    {"Utf8WithMark", "\xEF\xBB\xBF<a b=\"\xC3\xA9\">\xC3\xBC</a>", kLatin1Items, "", 1},
    {"Utf8WithoutMarkPassesBytes", "<a b=\"\xC3\xA9\">\xC3\xBC</a>",
     {"<|a b=\xC3\xA9>", "T:\xC3\xBC", "</a|a>"}, "", 1},
    {"Utf16LittleEndian", Utf16(U"<a b=\"\u00E9\">\u00FC</a>", false), kLatin1Items, "", 1},
    {"Utf16BigEndian", Utf16(U"<a b=\"\u00E9\">\u00FC</a>", true), kLatin1Items, "", 1},
    {"Utf16SurrogatePairCombines", Utf16(U"<a>\U00010041</a>", false), {"<|a>", "T:A", "</a|a>"}, "", 1},
    {"Utf16OddTrailingByteIgnored", Utf16(U"<a/>", false) + "x", {"<|a>", "</a|a>"}, "", 1},
    {"Utf16LoneLowSurrogateEndsInput", Utf16(U"<a>", false) + std::string("\x00\xDC", 2), {"<|a>"}, kEOF, 1},
    {"Utf8BeyondUnicodeDelivered", "\xEF\xBB\xBF<a>\xF8\x88\x80\x81\x9A</a>", {"<|a>", "T:Z", "</a|a>"}, "", 1},
    {"Utf8BadSequenceBetweenItems", "\xEF\xBB\xBF<a>\xC3(</a>", {"<|a>"}, "Illegal Character", 1},
    {"Utf8BadSequenceInsideItem", "\xEF\xBB\xBF<a>x\xC3(</a>", {"<|a>"}, kEOF, 1},
    {"Utf8OverlongRefused", "\xEF\xBB\xBF<a>\xC0\xAF</a>", {"<|a>"}, "Illegal Character", 1},
    {"Utf8OverlongThreeByteRefused", "\xEF\xBB\xBF<a>\xE0\x80\xAF</a>", {"<|a>"}, "Illegal Character", 1},
    {"Utf8SurrogateRefused", "\xEF\xBB\xBF<a>\xED\xA0\x80</a>", {"<|a>"}, "Illegal Character", 1},
    {"Utf8LeadWithoutMaskRefused", "\xEF\xBB\xBF<a>\xFE</a>", {"<|a>"}, "Illegal Character", 1},
};

INSTANTIATE_TEST_SUITE_P(Encoding, XMLParserReadTest, ::testing::ValuesIn(kEncodingCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(XMLParserTest, MissingFileFailsWithNameAndLineZero)
{
    XMLParser parser;
    const std::string path = TalvoTest::MakeTempDir("xml") + "/missing.xml";
    EXPECT_FALSE(parser.OpenFile(path));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetErrorText(), "Unable to open file " + path);
    EXPECT_EQ(parser.GetCurrentLineNum(), 0);
    XMLElement element;
    EXPECT_FALSE(parser.NextElement(&element));
}

// Reads a start tag and then text into one element: the attribute b must not linger on the text
// item, whose section is the path of the element around it.
TEST(XMLParserTest, ReusedElementIsResetEachRead)
{
    const std::string path = TalvoTest::MakeTempDir("xml") + "/in.xml";
    ASSERT_TRUE(TalvoTest::WriteFile(path, "<a b=\"1\">text</a>"));
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(path));
    EXPECT_EQ(parser.GetFileName(), path);
    XMLElement element;
    ASSERT_TRUE(parser.NextElement(&element));
    EXPECT_EQ(element.mAttributes.size(), 1u);
    ASSERT_TRUE(parser.NextElement(&element));
    EXPECT_EQ(element.mType, XMLElement::TYPE_TEXT);
    EXPECT_TRUE(element.mAttributes.empty());
    EXPECT_EQ(element.GetSection(), "a");
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the address sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__.
// The two conditions are nested because a preprocessor without __has_feature could not parse its
// call in the same #if.
#define TALVO_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TALVO_TEST_ASAN)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the heap holds now; the sanitizer's allocator keeps its own count.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(TALVO_TEST_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    // mallinfo2 reports sizes as size_t, where the older mallinfo used int and could wrap on a
    // large heap.
    return mallinfo2().uordblks;
#endif
}

// 200,000 elements are opened and none is closed, so a parser or path that used a stack frame per
// level, when reading or when being destroyed, would risk overflowing the stack.
TEST(XMLParserTest, DeepNestingIsReadAndReleasedWithoutRecursion)
{
    constexpr size_t kDepth = 200000;
    std::string text;
    for (size_t i = 0; i < kDepth; ++i)
        text += "<a>";
    const std::string path = TalvoTest::MakeTempDir("xml") + "/deep.xml";
    ASSERT_TRUE(TalvoTest::WriteFile(path, text));

    // Declared outside the block so that its path outlives the parser and is released only when
    // the test ends.
    XMLElement last;
    size_t items = 0;
    {
        XMLParser parser;
        ASSERT_TRUE(parser.OpenFile(path));
        XMLElement element;
        while (parser.NextElement(&element)) {
            last = element;
            ++items;
        }
        EXPECT_EQ(parser.GetErrorText(), "Unexpected End of File");
    }  // the parser lets go of its path while the last item still holds it
    EXPECT_EQ(items, kDepth);
    // The last start tag lies inside 199,999 one-letter names joined by 199,998 slashes, 399,997
    // characters in all.
    EXPECT_EQ(last.GetSection().size(), 2 * (kDepth - 1) - 1);
}

TEST(XMLParserTest, KeptItemsDoNotCopyTheOpenPath)
{
    // 4,000 levels: were each item to copy the path of the elements open
    // around it, keeping the items would take 16 MB, and reading a million
    // levels would take quadratic time.
    constexpr int kDepth = 4000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<ab>";
    for (int i = 0; i < kDepth; ++i)
        text += "</ab>";
    const std::string path = TalvoTest::MakeTempDir("xml") + "/deep.xml";
    ASSERT_TRUE(TalvoTest::WriteFile(path, text));

    std::vector<XMLElement> kept;
    // Reserved before the first heap reading, so the vector's own storage is not counted as growth
    // and no reallocation disturbs the figure.
    kept.reserve(2 * kDepth + 1);
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(path));
    const size_t before = HeapInUse();
    XMLElement element;
    while (parser.NextElement(&element))
        kept.push_back(element);
    // Taken while the parser and all kept items are still alive, so it includes whatever they
    // share.
    const size_t grown = HeapInUse() - before;
    EXPECT_FALSE(parser.HasFailed()) << parser.GetErrorText();
    ASSERT_EQ(kept.size(), 2u * kDepth);
    // 2 MiB over 8,000 items allows about 262 bytes of heap for each, on top of the reserved
    // elements.
    EXPECT_LT(grown, size_t{2} << 20);
}

} // namespace
