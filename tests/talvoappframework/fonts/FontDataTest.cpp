/*
 * Exercises font loading from descriptor text and from legacy width files, against temporary files
 * and an application object that records its pop-ups. A descriptor test writes its commands to
 * disk, loads them into a fresh FontData, then inspects the layers, the defines and the recorded
 * errors. Load returning true does not mean that the commands worked; mInitialized tells that. In
 * the legacy tests a glyph strip and a list of widths become a single layer, and there the return
 * value does report failure.
 */
#include "talvoappframework/fonts/FontData.h"

#include "talvoappframework/fonts/DataElement.h"
#include "talvoappframework/fonts/ListDataElement.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/fonts/SingleDataElement.h"
#include "tests/support/TempHome.h"
#include "tests/support/FontFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Talvo::Color;
using Talvo::FontData;
using Talvo::FontLayer;
using Talvo::TRect;

// Renders a value by recursion so that a nested list compares as one string, such as "((2),x)".
// The mIsList flag decides which downcast is valid, and e must not be null. Wide characters are
// cut to a char, which suits ASCII text.
std::string Text(const Talvo::DataElement* e)
{
    if (!e->mIsList) {
        std::string s;
        for (wchar_t c : static_cast<const Talvo::SingleDataElement*>(e)->mWideText)
            s += static_cast<char>(c);
        return s;
    }
    std::string s = "(";
    const auto& elements = static_cast<const Talvo::ListDataElement*>(e)->mElements;
    for (size_t i = 0; i < elements.size(); ++i)
        s += (i > 0 ? "," : "") + Text(elements[i]);
    return s + ")";
}

// A descriptor beside a 17 × 14 glyph sheet "glyphs.png".
class FontDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = TalvoTest::MakeTempDir("fontdata");
        ASSERT_TRUE(TalvoTest::WriteGlyphSheet(mDir + "/glyphs.png", 17, 14,
                                               [](int x, int) { return x < 9 ? 0xFFFF0000u : 0xFF00FF00u; }));
    }

    // Replaces mData, so a reference from an earlier call dangles afterwards. The load is expected
    // to return true even for descriptors full of errors, and pop-ups pile up in mApp across
    // calls.
    FontData& Load(const std::wstring& text)
    {
        mPath = mDir + "/font.txt";
        EXPECT_TRUE(TalvoTest::WriteDescriptor(mPath, text));
        mData = std::make_unique<FontData>();
        EXPECT_TRUE(mData->Load(&mApp, mPath));
        return *mData;
    }

    // Keys are upper case, so pass L"MAIN" for a layer created as Main. An unknown name makes at()
    // throw.
    FontLayer& Layer(const std::wstring& name) { return *mData->mFontLayerMapWide.at(name); }

    // The error texts of the pop-ups, without header, line and command.
    std::vector<std::string> Errors()
    {
        std::vector<std::string> texts;
        // The header contains mPath, so Load must have run before Errors.
        const std::string header = "Font Descriptor Error in " + mPath + "\r\n";
        for (const std::string& popup : mApp.mPopups) {
            EXPECT_EQ(popup.substr(0, header.size()), header);
            const std::string rest = popup.substr(header.size());
            texts.push_back(rest.substr(0, rest.find(" on Line ")));
        }
        return texts;
    }

    // Declared before mData, so it is destroyed after the FontData that was given its address.
    TalvoTest::FontTestApp     mApp;
    std::string                mDir;
    std::string                mPath;
    std::unique_ptr<FontData>  mData;
};

TEST_F(FontDataTest, SmallDescriptorBuildsItsLayer)
{
    FontData& data = Load(L"CreateLayer Main;\n"
                          L"LayerSetImage Main 'glyphs.png';\n"
                          L"LayerSetImageMap Main ('A', 'B') ((0, 0, 9, 14), (9, 0, 8, 14));\n"
                          L"LayerSetCharWidths Main ('A', 'B') (9, 8);\n"
                          L"LayerSetAscent Main 11;\n"
                          L"SetDefaultPointSize 12\n");
    EXPECT_TRUE(mApp.mPopups.empty());
    ASSERT_TRUE(data.mInitialized);
    EXPECT_EQ(data.mDefaultPointSize, 12);
    ASSERT_EQ(data.mFontLayerList.size(), 1u);
    FontLayer& layer = Layer(L"MAIN");
    EXPECT_EQ(layer.mCharDataMap[L'A'].mImageRect, TRect<int>(0, 0, 9, 14));
    EXPECT_EQ(layer.mCharDataMap[L'B'].mImageRect, TRect<int>(9, 0, 8, 14));
    EXPECT_EQ(layer.mCharDataMap[L'B'].mWidth, 8);
    EXPECT_EQ(layer.mAscent, 11);
    EXPECT_EQ(layer.mDefaultHeight, 14);
    Talvo::MemoryImage* image = layer.mImage;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 17);
}

TEST_F(FontDataTest, ErrorShowsFileLineAndCommandAsWritten)
{
    Load(L"\n\nCreateLayer Main;\nLayerSetAscent\n  Main x");
    ASSERT_EQ(mApp.mPopups.size(), 1u);
    EXPECT_EQ(mApp.mPopups[0], "Font Descriptor Error in " + mPath +
                                   "\r\nInvalid Paramater Type on Line 4:\r\n\r\nLayerSetAscent\nMain x");
    EXPECT_FALSE(mData->mInitialized);
}

TEST_F(FontDataTest, ErrorQuotesALongCommandCutAt1023Characters)
{
    // The opening up to the first quote takes 16 characters, so the 1023 quoted ones end after
    // 1007 of the 2000 x's.
    const std::wstring command = L"LayerSetAscent '" + std::wstring(2000, L'x') + L"' 1";
    Load(command);
    ASSERT_EQ(mApp.mPopups.size(), 2u);  // "Undefined Layer", then the command's own
    const std::string expected = "Undefined Layer on Line 1:\r\n\r\n" + std::string(command.begin(), command.begin() + 1023);
    EXPECT_EQ(mApp.mPopups[0], "Font Descriptor Error in " + mPath + "\r\n" + expected);
}

TEST_F(FontDataTest, ErrorOutsideACommandShowsHeaderAndTextOnly)
{
    Load(L"");
    mData->Error("Something");
    ASSERT_EQ(mApp.mPopups.size(), 1u);
    EXPECT_EQ(mApp.mPopups[0], "Font Descriptor Error in " + mPath + "\r\nSomething");
}

TEST(FontDataNoApp, ErrorWithoutApplicationIsSilent)
{
    TalvoTest::FontTestApp app;
    FontData data;
    EXPECT_FALSE(data.Error("x"));
    EXPECT_TRUE(app.mPopups.empty());
}

struct ErrorCase {
    const char*              name;
    const wchar_t*           text;
    std::vector<std::string> errors;
    // Not simply the absence of errors: a duplicate layer name is reported and the load still
    // succeeds.
    bool                     initialized;
};

// Several rows pin the order of the checks. Three parameters for LayerSetAscent give the count
// error although (1) is no layer name either. An unknown name is reported by the lookup and again
// by the command, while a list in its place gives one pop-up. Rectangles are measured against the
// 17 × 14 sheet, which 0 + 18 passes by one. In the last row loading ends at Bogus, so Other is
// not reported.
const ErrorCase kErrorCases[] = {
    {"NamesAreCaseSensitive", L"createlayer Main", {"Unknown Command"}, false},
    {"CountBeforeKind", L"CreateLayer Main; LayerSetAscent (1) (2) (3)", {"Invalid Number of Parameters"}, false},
    {"ColourNeedsFourNumbers", L"CreateLayer M; LayerSetColorMult M (1, 1, 1)", {"Invalid Paramater Type"}, false},
    {"DrawModeTwo", L"CreateLayer M; LayerSetDrawMode M 2", {"Invalid Paramater Type"}, false},
    {"DrawModeMinusOne", L"CreateLayer M; LayerSetDrawMode M -1", {"Invalid Paramater Type"}, false},
    {"UnknownLayerTwoPopups", L"LayerSetAscent Nope 3", {"Undefined Layer", "Invalid Paramater Type"}, false},
    {"LayerAsListOnePopup", L"LayerSetAscent (M) 3", {"Invalid Paramater Type"}, false},
    {"ParallelListsDiffer", L"CreateLayer M; LayerSetCharWidths M ('a', 'b', 'c') (1, 2, 3, 4)",
     {"List Size Mismatch"}, false},
    {"MapBeforeImage", L"CreateLayer M; LayerSetImageMap M ('a') ((0, 0, 1, 1))", {"Layer image not set"}, false},
    {"ImageMissing", L"CreateLayer M; LayerSetImage M 'missing.png'", {"Failed to Load Image"}, false},
    {"RectPastImage", L"CreateLayer M; LayerSetImage M 'glyphs.png'; LayerSetImageMap M ('a') ((0, 0, 18, 14))",
     {"Image rectangle out of bounds"}, false},
    {"NegativeWidth", L"CreateLayer M; LayerSetImage M 'glyphs.png'; LayerSetImageMap M ('a') ((5, 0, -1, 14))",
     {"Image rectangle out of bounds"}, false},
    {"NegativeHeight", L"CreateLayer M; LayerSetImage M 'glyphs.png'; LayerSetImageMap M ('a') ((0, 5, 1, -5))",
     {"Image rectangle out of bounds"}, false},
    {"LayerTwiceStillSucceeds", L"CreateLayer Main; CreateLayer MAIN", {"Layer Already Exists"}, true},
    {"UnresolvedNameInDefine", L"Define X (1, Y)", {"Unable to Dereference \"Y\""}, false},
    {"ParserErrorsArePopups", L"Define X (1, 2", {"Unterminated List"}, false},
    {"ValueLikeDefineName", L"Define 1x (1)", {"Invalid Paramater Type"}, false},
    {"FirstFailureStopsTheFile", L"Bogus; Other", {"Unknown Command"}, false},
};

class FontDataErrorTest : public FontDataTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(FontDataErrorTest, ShowsExactlyTheseErrors)
{
    const ErrorCase& c = GetParam();
    FontData& data = Load(c.text);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(data.mInitialized, c.initialized);
}

INSTANTIATE_TEST_SUITE_P(Commands, FontDataErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(FontDataTest, ListsNestedPastSixtyFourLevelsAreUnterminated)
{
    // The brackets balance, 70 open and 70 closed, so the error comes from the depth and not from
    // a lacking bracket.
    Load(L"Define X " + std::wstring(70, L'(') + std::wstring(70, L')'));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Unterminated List"});
}

TEST_F(FontDataTest, RefusedDrawModeLeavesTheModeAlone)
{
    Load(L"CreateLayer M; LayerSetDrawMode M 1; LayerSetDrawMode M 2");
    EXPECT_EQ(Layer(L"M").mDrawMode, 1);
}

TEST_F(FontDataTest, ColoursAreFractionsTruncatedAndClamped)
{
    // Fractions are scaled by 255: 0.5 gives 127.5, cut to 127. Values outside 0 to 1 are clamped,
    // so -1 becomes 0 and 2 becomes 255.
    FontData& data = Load(L"CreateLayer M; LayerSetColorMult M (1, 1, 1, 0.5); "
                          L"LayerSetColorAdd M (-1, 2, 0.5, 0)");
    ASSERT_TRUE(data.mInitialized);
    EXPECT_EQ(Layer(L"M").mColorMult, Color(255, 255, 255, 127));
    EXPECT_EQ(Layer(L"M").mColorAdd, Color(0, 255, 127, 0));
}

TEST_F(FontDataTest, NarrowColourReadsFractionsOrAPackedValue)
{
    FontData& data = Load(L"");
    Talvo::ListDataElement list;
    for (const char* v : {"1", "0.5", "0", "1"})
        list.mElements.push_back(new Talvo::SingleDataElement(std::string(v)));
    Color color;
    ASSERT_TRUE(data.GetColorFromDataElement(&list, color));
    EXPECT_EQ(color, Color(255, 127, 0, 255));

    Talvo::SingleDataElement packed(std::string("0xFF0000"));
    ASSERT_TRUE(data.GetColorFromDataElement(&packed, color));
    EXPECT_EQ(color, Color(255, 0, 0, 255));

    // Once popped, the element is out of the list's reach, so it is deleted by hand. Three
    // components are too few, and the refused call must leave the output colour alone.
    delete list.mElements.back();
    list.mElements.pop_back();
    color = Color(1, 2, 3, 4);
    EXPECT_FALSE(data.GetColorFromDataElement(&list, color));
    EXPECT_EQ(color, Color(1, 2, 3, 4));
}

// The first list supplies x, y and height, while its third value is replaced by each glyph's
// width. Each x adds the previous width: 10, 10 + 5 = 15, 15 + 7 = 22. An empty width list gives
// an empty result, not an error.
TEST_F(FontDataTest, SpanRectListLaysGlyphsSideBySide)
{
    FontData& data = Load(L"CreateHorzSpanRectList Strip (10, 20, 0, 16) (5, 7, 3);"
                          L"CreateHorzSpanRectList None (0, 0, 0, 0) ()");
    ASSERT_TRUE(data.mInitialized);
    EXPECT_EQ(Text(data.DereferenceWide(L"STRIP")), "((10,20,5,16),(15,20,7,16),(22,20,3,16))");
    EXPECT_EQ(Text(data.DereferenceWide(L"NONE")), "()");
}

// A define is expanded when it is read. B took the value of A while that was (1) and keeps it
// after A becomes (2), whereas C, read later, holds (2). Lookup ignores case, as L"b" finds B.
TEST_F(FontDataTest, DefineReplacesAndCopiesOtherDefines)
{
    FontData& data = Load(L"Define A (1); Define B A; Define A (2); Define C (A, 'x')");
    ASSERT_TRUE(data.mInitialized);
    EXPECT_EQ(Text(data.DereferenceWide(L"A")), "(2)");
    EXPECT_EQ(Text(data.DereferenceWide(L"b")), "(1)");
    EXPECT_EQ(Text(data.DereferenceWide(L"C")), "((2),x)");
}

TEST_F(FontDataTest, DefinesThatDoubleThemselvesAreRefused)
{
    // Each define holds two copies of the one before.
    std::wstring text = L"Define A (1, 1); Define B (A, A)";
    // Each round doubles the value twice, so the 4 ones in B would grow to 4 × 4^20. Nesting would
    // reach just 42 lists, so the size limit has to stop this, not the depth limit.
    for (int i = 0; i < 20; ++i)
        text += L"; Define A (B, B); Define B (A, A)";
    FontData& data = Load(text);
    EXPECT_FALSE(data.mInitialized);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Defines Too Large"});
}

TEST_F(FontDataTest, DefinesWrappingDefinesStopAtSixtyFourLevels)
{
    // D<k> is k lists deep; a chain of a few hundred once exhausted the stack.
    std::wstring text = L"Define D0 x;\n";
    for (int i = 1; i < 100; ++i)
        text += L"Define D" + std::to_wstring(i) + L" (D" + std::to_wstring(i - 1) + L");\n";
    FontData& data = Load(text);
    EXPECT_FALSE(data.mInitialized);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Value Nested Too Deep"});
    ASSERT_EQ(mApp.mPopups.size(), 1u);
    EXPECT_NE(mApp.mPopups[0].find(" on Line 66:"), std::string::npos) << mApp.mPopups[0];
    EXPECT_NE(data.DereferenceWide(L"D64"), nullptr);
    EXPECT_EQ(data.DereferenceWide(L"D65"), nullptr);
}

TEST_F(FontDataTest, CopiesOfABigDefineStopAtTheTotalSize)
{
    // Each line is short, but every copy holds all of Big.
    std::wstring text = L"Define Big (";
    for (int i = 0; i < 1000; ++i)
        text += L"'ab' ";
    text += L");\n";
    for (int i = 0; i < 100; ++i)
        text += L"Define C" + std::to_wstring(i) + L" Big;\n";
    FontData& data = Load(text);
    EXPECT_FALSE(data.mInitialized);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Defines Too Large"});
    // One copy of the 1000 texts is accepted, so the refusal comes from the sum over the defines.
    // Loading ends there, which is why C99 does not exist.
    EXPECT_NE(data.DereferenceWide(L"C0"), nullptr);
    EXPECT_EQ(data.DereferenceWide(L"C99"), nullptr);
}

TEST_F(FontDataTest, ListsNamingABigDefineTooOftenAreRefused)
{
    // Big has few values but long texts; thirty copies of it are too much
    // for one value, whether it is stored or only read by a command.
    const std::wstring big = L"Define Big ('" + std::wstring(1000, L'w') + L"' " + L"'" +
                             std::wstring(9000, L'v') + L"');\nCreateLayer M;\n";
    std::wstring copies;
    for (int i = 0; i < 30; ++i)
        copies += L"Big ";
    struct Case {
        std::wstring              command;
        std::vector<std::string> errors;
    };
    // Thirty copies make 60 texts but 30 × 10,000 = 300,000 characters, so text length has to
    // count towards the limit. In the second row the command adds its own error after the failed
    // expansion.
    const Case cases[] = {
        {L"Define X (" + copies + L")", {"Value Too Large"}},
        {L"LayerSetCharWidths M (" + copies + L") (1)", {"Value Too Large", "Invalid Paramater Type"}},
    };
    for (const Case& c : cases) {
        // mApp outlives both loads, so the first row's pop-ups would otherwise be counted in the
        // second.
        mApp.mPopups.clear();
        FontData& data = Load(big + c.command);
        EXPECT_FALSE(data.mInitialized);
        EXPECT_EQ(Errors(), c.errors);
    }
}

TEST_F(FontDataTest, SecondLayerOfANameStaysUnnamed)
{
    // The second CreateLayer reports the clash but still appends a layer. The name keeps pointing
    // at the first one, so MAIN changes its ascent from 3 to 4 and the second layer stays at 0.
    FontData& data = Load(L"CreateLayer Main; LayerSetAscent Main 3; CreateLayer main; LayerSetAscent MAIN 4");
    ASSERT_TRUE(data.mInitialized);
    ASSERT_EQ(data.mFontLayerList.size(), 2u);
    EXPECT_EQ(&Layer(L"MAIN"), &data.mFontLayerList.front());
    EXPECT_EQ(data.mFontLayerList.front().mAscent, 4);
    EXPECT_EQ(data.mFontLayerList.back().mAscent, 0);
}

TEST_F(FontDataTest, LayerFromIsAnIndependentCopy)
{
    // Copy starts with what Base has at that moment, and later changes to it leave Base alone. The
    // image is shared: both layers hold the same pointer. The tag bold is stored in upper case.
    Load(L"CreateLayer Base; LayerSetImage Base 'glyphs.png'; LayerRequireTags Base ('bold');"
                          L"LayerSetCharWidths Base ('a') (4); LayerSetAscent Base 5;"
                          L"CreateLayerFrom Copy Base; LayerSetAscent Copy 9; LayerSetCharWidths Copy ('a') (6);"
                          L"LayerExcludeTags Base (Italic)");
    // Italic is not a define, so the last command fails after the copy.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Unable to Dereference \"Italic\"", "Invalid Paramater Type"}));
    FontLayer& base = Layer(L"BASE");
    FontLayer& copy = Layer(L"COPY");
    EXPECT_EQ(base.mAscent, 5);
    EXPECT_EQ(copy.mAscent, 9);
    EXPECT_EQ(base.mCharDataMap[L'a'].mWidth, 4);
    EXPECT_EQ(copy.mCharDataMap[L'a'].mWidth, 6);
    EXPECT_EQ(copy.mRequiredTags, std::vector<std::string>{"BOLD"});
    EXPECT_EQ(static_cast<Talvo::MemoryImage*>(copy.mImage), static_cast<Talvo::MemoryImage*>(base.mImage));
}

TEST_F(FontDataTest, ImageMapAcceptsTheImageEdgeAndSetsTheDefaultHeight)
{
    // Glyph b ends at 8 + 9 = 17, exactly the image width. The default height is the largest sum
    // of rectangle height and vertical offset: a gives 10 + 2 = 12, b gives 14 - 3 = 11. The
    // offsets are set first so that the map can count them.
    FontData& data = Load(L"CreateLayer M; LayerSetImage M 'glyphs.png';"
                          L"LayerSetCharOffsets M ('a', 'b') ((0, 2), (0, -3));"
                          L"LayerSetImageMap M ('a', 'b') ((0, 0, 8, 10), (8, 0, 9, 14))");
    ASSERT_TRUE(data.mInitialized);
    EXPECT_EQ(Layer(L"M").mCharDataMap[L'b'].mImageRect, TRect<int>(8, 0, 9, 14));
    EXPECT_EQ(Layer(L"M").mDefaultHeight, 12);
}

TEST_F(FontDataTest, BadEntryOfAParallelListLeavesTheOthersApplied)
{
    // The entry 'bc' is two characters and so no valid key. The entries after it are still
    // applied, and the command fails with a single pop-up.
    FontData& data = Load(L"CreateLayer M; LayerSetCharWidths M ('a', 'bc', 'd') (1, 2, 3)");
    EXPECT_FALSE(data.mInitialized);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Invalid Paramater Type"});
    const FontLayer& layer = Layer(L"M");
    EXPECT_EQ(layer.mCharDataMap.at(L'a').mWidth, 1);
    EXPECT_EQ(layer.mCharDataMap.at(L'd').mWidth, 3);
    EXPECT_EQ(layer.mCharDataMap.count(L'b'), 0u);
}

TEST_F(FontDataTest, PerCharacterCommandsFillTheirFields)
{
    FontData& data = Load(L"CreateLayer M; LayerSetKerningPairs M ('AV') (-2); LayerSetCharOrders M ('A') (7);"
                          L"LayerSetOffset M (3, -4); LayerPointRange M 8 20; LayerSetPointSize M 12;"
                          L"LayerSetHeight M 15; LayerSetSpacing M 2; LayerSetBaseOrder M -1;"
                          L"LayerSetAscentPadding M 1; LayerSetLineSpacingOffset M 0x10");
    ASSERT_TRUE(data.mInitialized);
    const FontLayer& layer = Layer(L"M");
    EXPECT_EQ(layer.mCharDataMap.at(L'A').mKerningOffsets.at(L'V'), -2);
    EXPECT_EQ(layer.mCharDataMap.at(L'A').mOrder, 7);
    EXPECT_EQ(layer.mOffset.mX, 3);
    EXPECT_EQ(layer.mOffset.mY, -4);
    EXPECT_EQ(layer.mMinPointSize, 8);
    EXPECT_EQ(layer.mMaxPointSize, 20);
    EXPECT_EQ(layer.mPointSize, 12);
    EXPECT_EQ(layer.mHeight, 15);
    EXPECT_EQ(layer.mSpacing, 2);
    EXPECT_EQ(layer.mBaseOrder, -1);
    EXPECT_EQ(layer.mAscentPadding, 1);
    EXPECT_EQ(layer.mLineSpacingOffset, 16);
}

TEST_F(FontDataTest, CharMapUsesTheLowByteOfEachSide)
{
    // 0x141 loses its high byte and becomes 0x41, and 0x142 becomes 0x42. A character that is not
    // listed, such as z, maps to itself.
    FontData& data = Load(L"SetCharMap ('\x141', 'x') ('\x142', 'y')");
    ASSERT_TRUE(data.mInitialized);
    EXPECT_EQ(data.mCharMap[0x41], 0x42);
    EXPECT_EQ(data.mCharMap['x'], 'y');
    EXPECT_EQ(data.mCharMap['z'], 'z');
}

TEST_F(FontDataTest, SecondLoadChangesNothing)
{
    FontData& data = Load(L"SetDefaultPointSize 12");
    ASSERT_TRUE(data.mInitialized);
    TalvoTest::WriteDescriptor(mDir + "/other.txt", L"SetDefaultPointSize 20");
    EXPECT_FALSE(data.Load(&mApp, mDir + "/other.txt"));
    EXPECT_FALSE(data.LoadLegacy(nullptr, mDir + "/other.txt"));
    EXPECT_EQ(data.mDefaultPointSize, 12);
    EXPECT_EQ(data.mSourceFile, mPath);
}

TEST_F(FontDataTest, MissingDescriptorFailsWithoutPopup)
{
    FontData data;
    EXPECT_TRUE(data.Load(&mApp, mDir + "/nothing.txt"));
    EXPECT_FALSE(data.mInitialized);
    EXPECT_TRUE(mApp.mPopups.empty());
}

TEST(FontDataRefs, LastDeRefDeletesTheRecord)
{
    // Allocated with new because the last DeRef deletes the object. The count starts at 0, so the
    // creator has to call Ref too.
    auto* data = new FontData();
    data->Ref();
    EXPECT_EQ(data->mRefCount, 1);
    data->Ref();
    data->DeRef();
    EXPECT_EQ(data->mRefCount, 1);
    data->DeRef();  // deleted here; the leak checker sees it otherwise
}

// Legacy fonts: a glyph strip 20 × 10 and a width file.
class LegacyFontTest : public ::testing::Test {
protected:
    // The layer keeps the address of mImage, so mData is declared last and destroyed first.
    LegacyFontTest() : mImage(&mApp) { mImage.Create(20, 10); }

    // The width file is text split at white space: the width of the space, the ascent, then pairs
    // of a character and its width.
    bool LoadWidths(const std::string& widths)
    {
        const std::string path = TalvoTest::MakeTempDir("legacy") + "/widths.txt";
        TalvoTest::WriteFile(path, widths);
        return mData.LoadLegacy(&mImage, path);
    }

    const FontLayer& Layer() { return mData.mFontLayerList.front(); }
    int Width(int code)
    {
        auto it = Layer().mCharDataMap.find(static_cast<wchar_t>(code));
        return it == Layer().mCharDataMap.end() ? 0 : it->second.mWidth;
    }

    TalvoTest::FontTestApp mApp;
    Talvo::MemoryImage     mImage;
    FontData               mData;
};

TEST_F(LegacyFontTest, GlyphsStandSideBySide)
{
    // Each glyph starts where the previous one ended, A at 0 and B at 6, and takes the full image
    // height. The space has a width but uses no columns of the strip.
    ASSERT_TRUE(LoadWidths("5 12\nA 6\nB 7\n"));
    EXPECT_TRUE(mData.mInitialized);
    EXPECT_EQ(Layer().mCharDataMap.at(L'A').mImageRect, TRect<int>(0, 0, 6, 10));
    EXPECT_EQ(Layer().mCharDataMap.at(L'B').mImageRect, TRect<int>(6, 0, 7, 10));
    EXPECT_EQ(Width(' '), 5);
    EXPECT_EQ(Layer().mAscent, 12);
    EXPECT_EQ(Layer().mDefaultHeight, 10);
    EXPECT_EQ(static_cast<Talvo::MemoryImage*>(const_cast<FontLayer&>(Layer()).mImage), &mImage);
    EXPECT_EQ(mData.mFontLayerMap.count(""), 1u);
    EXPECT_EQ(mData.mApp, nullptr);
}

TEST_F(LegacyFontTest, EmptyFileGivesAFontWithoutGlyphs)
{
    ASSERT_TRUE(LoadWidths(""));
    EXPECT_TRUE(mData.mInitialized);
    EXPECT_EQ(Width(' '), 0);
    EXPECT_EQ(Width('A'), 0);
    EXPECT_EQ(Layer().mAscent, 10);
}

TEST_F(LegacyFontTest, RepeatedCharacterKeepsTheLaterEntry)
{
    // The first A still uses up columns 0 to 3, so the second starts at 4 and B at 4 + 5 = 9.
    ASSERT_TRUE(LoadWidths("3 8 A 4 A 5 B 2"));
    EXPECT_EQ(Layer().mCharDataMap.at(L'A').mImageRect, TRect<int>(4, 0, 5, 10));
    EXPECT_EQ(Layer().mCharDataMap.at(L'B').mImageRect, TRect<int>(9, 0, 2, 10));
}

TEST_F(LegacyFontTest, LetterCaseFallsBackToTheListedCase)
{
    // Only the capital A is listed, so a is mapped to it. Both forms of b have glyphs and keep
    // them, and c, listed in neither case, maps to itself.
    ASSERT_TRUE(LoadWidths("3 8 A 4 B 5 b 2"));
    EXPECT_EQ(mData.mCharMap['a'], 'A');
    EXPECT_EQ(mData.mCharMap['b'], 'b');  // listed in both cases
    EXPECT_EQ(mData.mCharMap['c'], 'c');
    EXPECT_EQ(mData.mCharMap['A'], 'A');
}

TEST_F(LegacyFontTest, HighBytesAreKeyedUnsigned)
{
    ASSERT_TRUE(LoadWidths("3 8 \xE9 4"));
    EXPECT_EQ(Width(0xE9), 4);
}

TEST_F(LegacyFontTest, WidthsThatLeaveTheImageAreRefused)
{
    // The widths add up to 4 - 2 + 4 = 6, which would fit, so checking the final position alone
    // would not catch the negative one.
    EXPECT_FALSE(LoadWidths("3 8 A 4 B -2 C 4"));
    EXPECT_FALSE(mData.mInitialized);
}

TEST_F(LegacyFontTest, StripPastTheImageIsRefused)
{
    EXPECT_FALSE(LoadWidths("3 8 A 15 B 6"));
    EXPECT_FALSE(mData.mInitialized);
}

TEST_F(LegacyFontTest, MissingFileKeepsTheLayerButFails)
{
    // The layer exists even though no file could be read, so a filled layer list does not mean
    // that loading succeeded.
    EXPECT_FALSE(mData.LoadLegacy(&mImage, TalvoTest::MakeTempDir("nolegacy") + "/none.txt"));
    EXPECT_FALSE(mData.mInitialized);
    EXPECT_EQ(mData.mFontLayerList.size(), 1u);
}

} // namespace
