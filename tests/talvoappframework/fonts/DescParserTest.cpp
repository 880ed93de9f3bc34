/*
 * Tests a parser of font description text at three levels: splitting a file into commands,
 * splitting a command into tokens and nested lists, and turning those into strings, lists and
 * numbers with defined names replaced. File rows are encoded to bytes, written to a temporary file
 * and loaded through RecordingParser, which notes every command its wide handler receives. Element
 * trees are compared as strings built by Render and RenderItems, so an expected value can be read
 * straight from its row. The last test covers copying, assigning and duplicating the element
 * trees, on which their ownership depends.
 */
#include "talvoappframework/fonts/DescParser.h"

#include "talvoappframework/core/Common.h"
#include "talvoappframework/fonts/ListDataElement.h"
#include "talvoappframework/fonts/SingleDataElement.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Talvo::DataElement;
using Talvo::ListDataElement;
using Talvo::SingleDataElement;

// "[token]" per token, "(...)" per list; characters past 0x7E as \u{hex},
// so a row shows exactly what the tokeniser made.
std::string Render(const DataElement* e)
{
    if (e == nullptr)
        return "null";
    // mIsList alone picks the cast, so an element whose flag disagrees with its real type would be
    // read as the wrong class.
    if (e->mIsList) {
        std::string out = "(";
        for (const DataElement* child : static_cast<const ListDataElement*>(e)->mElements)
            out += Render(child);
        return out + ")";
    }
    const auto* token = static_cast<const SingleDataElement*>(e);
    std::string out = "[";
    for (wchar_t c : token->mWideText) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
            out += hex;
        }
    }
    // The narrow text is added only when there is one. A token with wide "w" and narrow "n" gives
    // "[w]n:n", and one with just narrow "v" gives "[]n:v".
    return out + "]" + (token->mText.empty() ? "" : "n:" + token->mText);
}

// Leaves out the outer parentheses Render would add, because the top-level list of a command has
// none in the source text.
std::string RenderItems(const ListDataElement& list)
{
    std::string out;
    for (const DataElement* e : list.mElements)
        out += Render(e);
    return out;
}

// Writes the low byte first by shifting, so the result does not depend on the host's byte order:
// 'A' becomes 41 00. No byte order mark is added; a row that wants one spells it out.
std::string Utf16LE(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// Records each command; "Fail" is refused and "Define name value" stores
// the resolved value, as a font description would.
class RecordingParser : public Talvo::DescParser {
public:
    ~RecordingParser() override
    {
        // The parser leaves its define values to the deriving class.
        for (auto& [name, value] : mDefines)
            delete value;
        for (auto& [name, value] : mWideDefines)
            delete value;
    }

    // Records nothing, so a command sent here instead of to the wide handler would be missing from
    // mCommands.
    bool HandleCommand(const ListDataElement&) override { return false; }

    bool HandleCommandWide(const ListDataElement& command) override
    {
        // Recording comes before the "Fail" check, so a refused command is still listed; one that
        // fails in the tokeniser never gets here.
        mCommands.push_back(RenderItems(command));
        // The line number has to be copied during the call, since it is back at 0 once loading
        // ends.
        mLines.push_back(mCommandLineNum);
        mTexts.push_back(mWideCommandText);
        // The unchecked index and cast rely on the parser dropping empty commands and rejecting
        // those that begin with a list; CommandLineRules tests both.
        const std::wstring& name = static_cast<const SingleDataElement*>(command.mElements[0])->mWideText;
        if (name == L"Fail")
            return Error("refused");
        return true;
    }

    // Takes ownership of value and deletes what the name held before; on first use operator[]
    // supplies a null pointer, which delete ignores. The value must be a fresh object, as storing
    // the same pointer again would delete it first. Names are folded to upper case, so "Word" and
    // "WORD" share one entry.
    void DefineWide(const std::wstring& name, DataElement* value)
    {
        delete mWideDefines[Talvo::StringToUpperWide(name)];
        mWideDefines[Talvo::StringToUpperWide(name)] = value;
    }
    // Fills the separate narrow table; a name defined here is not visible to the wide lookups.
    void Define(const std::string& name, DataElement* value)
    {
        delete mDefines[Talvo::StringToUpper(name)];
        mDefines[Talvo::StringToUpper(name)] = value;
    }

    /// Tokenises text at the top level, as a command is.
    bool Parse(const std::wstring& text, ListDataElement* list) { return ParseToListWide(text, list, false, nullptr); }

    const std::string& ErrorText() const { return mErrorText; }
    int CommandLineNum() const { return mCommandLineNum; }

    // These three vectors grow together, so one index describes the same command in each.
    std::vector<std::string>  mCommands;
    std::vector<int>          mLines;
    std::vector<std::wstring> mTexts;
};

// --- Reading files -------------------------------------------------------

struct FileCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char*              name;
    std::string              bytes;
    std::vector<std::string> commands;
    // The line on which each command's first character stands, counted from 1, not the line where
    // the command ends.
    std::vector<int>         lines;
    bool                     ok;
    std::string              error;
};

// GoogleTest finds this when it prints a parameter; without it a failure would dump the struct's
// raw bytes.
std::ostream& operator<<(std::ostream& os, const FileCase& c)
{
    return os << c.name;
}

const FileCase kFileCases[] = {
    {"SemicolonAndEndOfFileEndCommands", Utf16LE(u"A 1;\nB 2"), {"[A][1]", "[B][2]"}, {1, 2}, true, ""},
    {"CommandOverThreeLinesRunsOnce", Utf16LE(u"\nA 1,\n  2,\n  3\n"), {"[A][1][2][3]"}, {2}, true, ""},
    {"IndentedHashIsCommentInsideCommand", Utf16LE(u"A 1\n   # note 2\n 3"), {"[A][1][3]"}, {1}, true, ""},
    {"HashAfterSemicolonIsComment", Utf16LE(u"A 1;  # rest;\nB"), {"[A][1]", "[B]"}, {1, 2}, true, ""},
    {"HashElsewhereIsOrdinary", Utf16LE(u"A #1"), {"[A][#1]"}, {1}, true, ""},
    {"SemicolonInsideQuotesStays", Utf16LE(u"A 'x;y' \"p;q\""), {"[A]['x;y'][\"p;q\"]"}, {1}, true, ""},
    {"MarksAreSkippedAnywhere", Utf16LE(u"\uFEFFA\uFFFE 1"), {"[A][1]"}, {1}, true, ""},
    {"CarriageReturnsDropped", Utf16LE(u"A 1;\r\n\r\nB 2;\r\n"), {"[A][1]", "[B][2]"}, {1, 3}, true, ""},
    {"EmptyCommandsSkipped", Utf16LE(u";;A;;"), {"[A]"}, {1}, true, ""},
    {"EscapedQuoteDoesNotClose", Utf16LE(u"A 'it\\'s;'"), {"[A]['it's;']"}, {1}, true, ""},
    {"BackslashOutsideQuotesReachesTokeniser", Utf16LE(u"A a\\,b"), {"[A][a,b]"}, {1}, true, ""},
    {"RefusedCommandStopsFile", Utf16LE(u"A;Fail;B"), {"[A]", "[Fail]"}, {1, 1}, false, "refused"},
    {"TokeniserErrorStopsFile", Utf16LE(u"A;\nB (1;\nC"), {"[A]"}, {1}, false, "Unterminated List"},
    {"EightBitTextReadsAsPairs", "AB C", {"[\\u{4241}\\u{4320}]"}, {1}, true, ""},
    {"OddTrailingByteIgnored", Utf16LE(u"A 1") + "x", {"[A][1]"}, {1}, true, ""},
    {"EmptyFileAccepted", "", {}, {}, true, ""},
};

class DescParserFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(DescParserFileTest, RunsCommandsWithTheirLines)
{
    const FileCase& c = GetParam();
    const std::string path = TalvoTest::MakeTempDir("desc") + "/font.txt";
    ASSERT_TRUE(TalvoTest::WriteFile(path, c.bytes));
    RecordingParser parser;
    EXPECT_EQ(parser.LoadDescriptorWide(path), c.ok);
    EXPECT_EQ(parser.mCommands, c.commands);
    EXPECT_EQ(parser.mLines, c.lines);
    EXPECT_EQ(parser.ErrorText(), c.error);
    // Holds for failed loads as well as successful ones.
    EXPECT_EQ(parser.CommandLineNum(), 0);
}

INSTANTIATE_TEST_SUITE_P(DescParser, DescParserFileTest, ::testing::ValuesIn(kFileCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DescParserTest, HandlerSeesCommandTextAsWritten)
{
    const std::string path = TalvoTest::MakeTempDir("desc") + "/font.txt";
    ASSERT_TRUE(TalvoTest::WriteFile(path, Utf16LE(u"  Layer 'a\\'b',\n   # skipped\n  2;Next")));
    RecordingParser parser;
    ASSERT_TRUE(parser.LoadDescriptorWide(path));
    // The backslash and the line break survive, while the indentation, the comment line and the
    // closing semicolon are gone.
    EXPECT_EQ(parser.mTexts, (std::vector<std::wstring>{L"Layer 'a\\'b',\n2", L"Next"}));
}

TEST(DescParserTest, MissingFileFailsWithoutText)
{
    RecordingParser parser;
    // Plants an old message, so the check below proves that a failed open clears it.
    parser.Error("old");
    EXPECT_FALSE(parser.LoadDescriptorWide(TalvoTest::MakeTempDir("desc") + "/missing.txt"));
    EXPECT_EQ(parser.ErrorText(), "");
}

// --- Tokenising ----------------------------------------------------------

struct TokenCase {
    const char*  name;
    std::wstring text;
    std::string  items;  // rendered list, or the error text when !ok
    bool         ok;
};

std::ostream& operator<<(std::ostream& os, const TokenCase& c)
{
    return os << c.name;
}

// Nested(2) gives "A (())": the innermost list is empty and every bracket is closed, so a failure
// can only come from the depth.
std::wstring Nested(int depth)
{
    return L"A " + std::wstring(static_cast<size_t>(depth), L'(') + std::wstring(static_cast<size_t>(depth), L')');
}

// "Name(1)" fails because a token runs straight into a list, yet "(a)(b)c" passes since a closing
// bracket already ends the item. Backslashes are removed here but quotes stay for the later
// unquoting. Lists may nest 64 deep; level 65 gives the same error as an unclosed list. The row
// with 200000 levels would exhaust the stack if each level cost a call.
const TokenCase kTokenCases[] = {
    {"TokensAndNestedList", L"Define Name (1, 2, 3)", "[Define][Name]([1][2][3])", true},
    {"SeparatorsInARowMakeNoEmptyTokens", L"a,, ,\t\nb", "[a][b]", true},
    {"ListsBackToBack", L"(a)(b)c", "([a])([b])[c]", true},
    {"QuotesKeptWithTheirContent", L"'a b' \"c,(d)\" \"it's\"", "['a b'][\"c,(d)\"][\"it's\"]", true},
    {"BackslashEscapesAnyCharacter", L"a\\ b \\(c\\)", "[a b][(c)]", true},
    {"DoubledQuoteStaysInToken", L"'it''s'", "['it''s']", true},
    {"TokenBeforeListFails", L"Name(1)", "Unexpected List Start", false},
    {"LoneCloseFails", L")", "Unexpected List End", false},
    {"OpenSingleQuoteFails", L"a 'b", "Unterminated Single Quotes", false},
    {"OpenDoubleQuoteFails", L"a \"b", "Unterminated Double Quotes", false},
    {"OpenListFails", L"a (b (c)", "Unterminated List", false},
    {"SixtyFourLevelsAccepted", Nested(64), "", true},
    {"SixtyFiveLevelsFail", Nested(65), "Unterminated List", false},
    {"VeryDeepNestingFailsWithoutRecursing", Nested(200000), "Unterminated List", false},
};

class DescParserTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(DescParserTokenTest, TokenisesOrFails)
{
    const TokenCase& c = GetParam();
    RecordingParser parser;
    ListDataElement list;
    ASSERT_EQ(parser.Parse(c.text, &list), c.ok) << parser.ErrorText();
    if (c.ok) {
        // An accepted row with no expected items, such as the 64-level one, checks only that
        // parsing succeeds.
        if (!c.items.empty()) {
            EXPECT_EQ(RenderItems(list), c.items);
        }
        EXPECT_EQ(parser.ErrorText(), "");
    } else {
        EXPECT_EQ(parser.ErrorText(), c.items);
    }
}

INSTANTIATE_TEST_SUITE_P(DescParser, DescParserTokenTest, ::testing::ValuesIn(kTokenCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DescParserTest, NestedListKeepsPositionForCaller)
{
    RecordingParser parser;
    ListDataElement list;
    // Index 2 is just past the opening bracket, where a nested parse must start; 6 is just past
    // the closing one, where the caller goes on.
    int position = 2;
    ASSERT_TRUE(parser.ParseToListWide(L"x(a b) c", &list, true, &position));
    EXPECT_EQ(RenderItems(list), "[a][b]");
    EXPECT_EQ(position, 6);
}

TEST(DescParserTest, CommandLineRules)
{
    RecordingParser parser;
    EXPECT_TRUE(parser.ParseDescriptorLineWide(L" ,, "));
    EXPECT_TRUE(parser.mCommands.empty());
    EXPECT_FALSE(parser.ParseDescriptorLineWide(L"(a) b"));
    EXPECT_EQ(parser.ErrorText(), "Missing Command");
    EXPECT_TRUE(parser.ParseDescriptorLineWide(L"Cmd (a) 'b'"));
    // A single entry shows that neither of the two earlier lines reached the handler.
    EXPECT_EQ(parser.mCommands, (std::vector<std::string>{"[Cmd]([a])['b']"}));
}

// --- Quoting and resolving -----------------------------------------------

TEST(DescParserTest, UnquoteAndImmediate)
{
    RecordingParser parser;
    // The results fit one rule: an inner quote of the enclosing kind stays only when another
    // follows it directly. So 'it''s' keeps one, 'it's' loses its only one and 'a''' keeps two.
    // Text that does not open with a quote is left alone.
    const std::pair<const wchar_t*, const wchar_t*> unquote[] = {
        {L"'it''s'", L"it's"},    {L"'a'''", L"a''"},        {L"'it's'", L"its"},
        {L"\"say 'hi'\"", L"say 'hi'"}, {L"plain'", L"plain'"}, {L"", L""},
    };
    for (const auto& [in, out] : unquote)
        EXPECT_EQ(parser.UnquoteWide(in), out) << Talvo::WStringToString(in);
    EXPECT_EQ(parser.Unquote("'it''s'"), "it's");

    // The first character decides: a digit, a sign or either quote marks a literal, even if the
    // rest is malformed or the quote is never closed. Anything else is treated as a name to look
    // up.
    for (const wchar_t* yes : {L"0", L"9x", L"-a", L"+1", L"'q", L"\"q"})
        EXPECT_TRUE(parser.IsImmediateWide(yes)) << Talvo::WStringToString(yes);
    for (const wchar_t* no : {L"a", L"_1", L""})
        EXPECT_FALSE(parser.IsImmediateWide(no)) << Talvo::WStringToString(no);
}

class DescParserValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored with its quotes, so tests can tell a define copied as it is from one that was
        // unquoted.
        parser.DefineWide(L"Word", new SingleDataElement(std::wstring(L"'w''x'")));
        auto* pair = new ListDataElement();
        pair->mElements.push_back(new SingleDataElement(std::wstring(L"1")));
        pair->mElements.push_back(new SingleDataElement(std::wstring(L"2")));
        parser.DefineWide(L"Pair", pair);
    }

    /// The first element of text parsed at the top level; owned by mHeld.
    DataElement* Value(const std::wstring& text)
    {
        // Each list has its own allocation, so pointers returned earlier stay valid when the
        // vector grows.
        mHeld.push_back(std::make_unique<ListDataElement>());
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(parser.Parse(text, mHeld.back().get())) << parser.ErrorText();
        return mHeld.back()->mElements.empty() ? nullptr : mHeld.back()->mElements[0];
    }

    RecordingParser parser;
    std::vector<std::unique_ptr<ListDataElement>> mHeld;
};

TEST_F(DescParserValuesTest, GetValuesResolvesEachKind)
{
    ListDataElement source;
    ASSERT_TRUE(parser.Parse(L"'q''' 1 -2 +3 word (pair 'y')", &source));
    ListDataElement result;
    // Must vanish from the result, which shows that GetValuesWide empties its output first.
    result.mElements.push_back(new SingleDataElement(std::wstring(L"stale")));
    ASSERT_TRUE(parser.GetValuesWide(&source, &result));
    // Defines are copied as stored, not resolved again.
    EXPECT_EQ(RenderItems(result), "[q''][1][-2][+3]['w''x'](([1][2])[y])");
}

TEST_F(DescParserValuesTest, UndefinedNameFailsInItsOwnCase)
{
    ListDataElement source;
    ASSERT_TRUE(parser.Parse(L"1 (Missing) 2", &source));
    ListDataElement result;
    EXPECT_FALSE(parser.GetValuesWide(&source, &result));
    // The lookup ignores case, but the message quotes the name as it was written.
    EXPECT_EQ(parser.ErrorText(), "Unable to Dereference \"Missing\"");
    EXPECT_EQ(RenderItems(result), "[1]()");  // what came before stays
}

TEST_F(DescParserValuesTest, DataToString)
{
    std::wstring out = L"x";
    EXPECT_TRUE(parser.DataToStringWide(Value(L"WORD"), &out));
    EXPECT_EQ(out, L"w'x");
    EXPECT_TRUE(parser.DataToStringWide(Value(L"\"a\"\"b\""), &out));
    EXPECT_EQ(out, L"a\"b");
    // An undefined name is no error here: its own text is the result.
    EXPECT_TRUE(parser.DataToStringWide(Value(L"unknown"), &out));
    EXPECT_EQ(out, L"unknown");
    EXPECT_FALSE(parser.DataToStringWide(Value(L"pair"), &out));
    EXPECT_FALSE(parser.DataToStringWide(Value(L"(a)"), &out));
    // A list, whether written out or reached through a name, fails and leaves the output empty.
    EXPECT_EQ(out, L"");
}

TEST_F(DescParserValuesTest, DataToList)
{
    ListDataElement out;
    ASSERT_TRUE(parser.DataToListWide(Value(L"(word 5)"), &out));
    EXPECT_EQ(RenderItems(out), "['w''x'][5]");
    ASSERT_TRUE(parser.DataToListWide(Value(L"PAIR"), &out));
    EXPECT_EQ(RenderItems(out), "[1][2]");
    // A name that holds a single token and a name that is undefined both fail here without setting
    // an error text.
    EXPECT_FALSE(parser.DataToListWide(Value(L"word"), &out));
    EXPECT_FALSE(parser.DataToListWide(Value(L"nothing"), &out));
    EXPECT_EQ(parser.ErrorText(), "");
}

TEST_F(DescParserValuesTest, DataToStringVector)
{
    std::vector<std::wstring> out;
    ASSERT_TRUE(parser.DataToStringVectorWide(Value(L"(word 'b c' 7)"), &out));
    // The define keeps its quotes while the literal 'b c' loses them; DataToStringWide, by
    // contrast, also unquotes the define.
    EXPECT_EQ(out, (std::vector<std::wstring>{L"'w''x'", L"b c", L"7"}));
}

TEST_F(DescParserValuesTest, DataToStringVectorFailures)
{
    std::vector<std::wstring> out;
    EXPECT_FALSE(parser.DataToStringVectorWide(Value(L"(word (1))"), &out));
    // "word" resolves before the nested list fails, yet it is not left in the output, unlike in
    // the number vectors.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(parser.DataToStringVectorWide(Value(L"zz"), &out));
    EXPECT_EQ(parser.ErrorText(), "Unable to Dereference \"zz\"");
    // Clears the message from "zz", so the next check shows that a define of the wrong kind
    // reports none.
    parser.Error("");
    EXPECT_FALSE(parser.DataToStringVectorWide(Value(L"word"), &out));
    EXPECT_EQ(parser.ErrorText(), "");
    ASSERT_TRUE(parser.DataToStringVectorWide(Value(L"pair"), &out));
    EXPECT_EQ(out, (std::vector<std::wstring>{L"1", L"2"}));
}

TEST_F(DescParserValuesTest, NumberVectors)
{
    std::vector<int> ints;
    EXPECT_TRUE(parser.DataToIntVectorWide(Value(L"(1, 0x10, -3)"), &ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 16, -3}));
    // A leading plus counts as a literal for GetValuesWide but is refused as a number.
    EXPECT_FALSE(parser.DataToIntVectorWide(Value(L"(+1)"), &ints));
    EXPECT_FALSE(parser.DataToIntVectorWide(Value(L"(1 0x1G 3)"), &ints));
    EXPECT_EQ(ints, (std::vector<int>{1}));  // converted before the bad one

    std::vector<double> doubles;
    EXPECT_TRUE(parser.DataToDoubleVectorWide(Value(L"(1.5 -2 0.25)"), &doubles));
    // Exact comparison works because these values have exact binary forms.
    EXPECT_EQ(doubles, (std::vector<double>{1.5, -2.0, 0.25}));
    EXPECT_FALSE(parser.DataToDoubleVectorWide(Value(L"(1e3)"), &doubles));

    // The narrow twins read the narrow texts the same way.
    ListDataElement narrow;
    for (const char* text : {"1", "-3", "x"})
        narrow.mElements.push_back(new SingleDataElement(std::string(text)));
    parser.Define("X", new SingleDataElement(std::string("2.5")));
    EXPECT_TRUE(parser.DataToDoubleVector(&narrow, &doubles));
    EXPECT_EQ(doubles, (std::vector<double>{1.0, -3.0, 2.5}));
    // The same list stops here at its third item, since "x" resolves to 2.5, which is not an
    // integer; 1 and -3 stay in the output.
    EXPECT_FALSE(parser.DataToIntVector(&narrow, &ints));
    EXPECT_EQ(ints, (std::vector<int>{1, -3}));
}

TEST_F(DescParserValuesTest, NarrowTwinsSeeOnlyNarrowTexts)
{
    // Values read from text carry only wide texts.
    ListDataElement result;
    auto* read = static_cast<ListDataElement*>(Value(L"(a (b) 1)"));
    ASSERT_TRUE(parser.GetValues(read, &result));
    // The tokens "a" and "1" have no narrow text and are dropped, while the nested list is kept,
    // though empty.
    EXPECT_EQ(RenderItems(result), "()");
    std::string text = "x";
    EXPECT_TRUE(parser.DataToString(Value(L"word"), &text));
    EXPECT_EQ(text, "");
    std::vector<std::string> strings;
    EXPECT_FALSE(parser.DataToStringVector(Value(L"word"), &strings));
    EXPECT_EQ(parser.ErrorText(), "Unable to Dereference \"\"");

    // Narrow tokens resolve against the narrow table.
    parser.Define("N", new SingleDataElement(std::string("v")));
    ListDataElement narrow;
    narrow.mElements.push_back(new SingleDataElement(std::string("n")));
    narrow.mElements.push_back(new SingleDataElement(std::string("'q'")));
    std::vector<int> ints;
    ASSERT_TRUE(parser.GetValues(&narrow, &result));
    EXPECT_EQ(RenderItems(result), "[]n:v[]n:q");
    // Prints the source elements as they stand, with names unresolved and quotes kept.
    EXPECT_EQ(parser.DataElementToString(&narrow), "(n, 'q')");
    ListDataElement outer;
    outer.mElements.push_back(new SingleDataElement(std::string("a")));
    // A list deletes its elements, so outer needs its own copy; narrow itself lives on the stack.
    outer.mElements.push_back(narrow.Duplicate());
    EXPECT_EQ(parser.DataElementToString(&outer), "(a, (n, 'q'))");
}

// --- Values --------------------------------------------------------------

TEST(DataElementTest, ListCopiesAreDeepAndAssignmentReplaces)
{
    ListDataElement original;
    original.mElements.push_back(new SingleDataElement(std::wstring(L"a")));
    auto* inner = new ListDataElement();
    inner->mElements.push_back(new SingleDataElement(std::wstring(L"b")));
    original.mElements.push_back(inner);

    ListDataElement copy(original);
    // Changes a token two levels down; had the copy shared the inner list, the original would show
    // "z" as well.
    static_cast<SingleDataElement*>(static_cast<ListDataElement*>(copy.mElements[1])->mElements[0])->mWideText = L"z";
    EXPECT_EQ(RenderItems(original), "[a]([b])");
    EXPECT_EQ(RenderItems(copy), "[a]([z])");
    EXPECT_TRUE(copy.mIsList);

    copy = original;  // the old elements are deleted (the leak check sees it)
    EXPECT_EQ(RenderItems(copy), "[a]([b])");
    ListDataElement& self = copy;
    // Assignment that deleted the old elements before copying would read freed memory here.
    copy = self;
    EXPECT_EQ(RenderItems(copy), "[a]([b])");

    // The caller owns what Duplicate returns.
    std::unique_ptr<DataElement> duplicate(original.Duplicate());
    EXPECT_EQ(Render(duplicate.get()), "([a]([b]))");

    SingleDataElement both(std::string("n"));
    // Gives the token both texts, so a duplicate that dropped either one would render differently.
    both.mWideText = L"w";
    std::unique_ptr<DataElement> token(both.Duplicate());
    EXPECT_FALSE(token->mIsList);
    EXPECT_EQ(Render(token.get()), "[w]n:n");
}

} // namespace
