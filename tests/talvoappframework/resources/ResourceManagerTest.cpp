/*
 * Drives ResourceManager through its whole path: manifest text is parsed into image, sound and
 * font records, a group is loaded from those records, lookups hand the results out, and
 * DeleteResources releases them while the records stay declared. The fixture writes manifests and
 * small PNG files into a temporary folder and reads the manager's maps directly, so a test can
 * look at a record before and after loading. Sounds go to a fake manager that logs its calls as
 * text. Parsing adds to what earlier manifests declared, so a test that parses twice needs fresh
 * ids. An error stays until the next start of a load, or until the fixture clears it before a
 * parse.
 */
#include "talvoappframework/resources/ResourceManager.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/platform/DIRECTDRAWSURFACE3.h"
#include "talvoappframework/fonts/FontData.h"
#include "talvoappframework/fonts/ImageFont.h"
#include "talvoappframework/graphics/SharedImage.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/fonts/SysFont.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Talvo::ResourceManager;
using Talvo::ResourceManagerException;

/// The sound manager's slots as the loader sees them: ids handed out lowest
/// first, names that contain "missing" refuse to load, every call recorded.
class FakeSoundManager : public Talvo::SoundManager {
public:
    bool Initialized() override { return true; }
    bool LoadSound(unsigned int id, const std::string& name) override
    {
        // The call is logged before the checks, so a refused load shows up in mCalls too, while
        // its slot stays free.
        mCalls.push_back("LoadSound " + std::to_string(id) + " " + name);
        if (id >= mSlots.size() || name.find("missing") != std::string::npos)
            return false;
        mSlots[id] = true;
        return true;
    }
    int  LoadSound(const std::string&) override { return -1; }
    void ReleaseSound(unsigned int id) override
    {
        mCalls.push_back("ReleaseSound " + std::to_string(id));
        if (id < mSlots.size())
            mSlots[id] = false;
    }
    void SetVolume(double) override {}
    bool SetBaseVolume(unsigned int id, double volume) override
    {
        mCalls.push_back("SetBaseVolume " + std::to_string(id) + " " + std::to_string(volume));
        return true;
    }
    bool SetBasePan(unsigned int id, int pan) override
    {
        mCalls.push_back("SetBasePan " + std::to_string(id) + " " + std::to_string(pan));
        return true;
    }
    Talvo::SoundInstance* GetSoundInstance(unsigned int) override { return nullptr; }
    void   ReleaseSounds() override {}
    void   ReleaseChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void   SetMasterVolume(double) override {}
    void   Flush() override {}
    void   SetCooperativeWindow(OpaqueWindowPtr*, bool) override {}
    void   StopAllSounds() override {}
    int    GetFreeSoundId() override
    {
        for (std::size_t i = 0; i < mSlots.size(); ++i) {
            if (!mSlots[i])
                return static_cast<int>(i);
        }
        // Reached only when all 256 slots are taken; the loader turns it into "Out of free sound
        // ids".
        return -1;
    }
    int GetNumSounds() override { return 0; }

    // Tests read and write the slots directly, for instance to fill them all up.
    std::array<bool, 256>    mSlots{};
    // Tests compare these strings exactly. A volume goes through std::to_string and so has six
    // decimals: 0 becomes "0.000000".
    std::vector<std::string> mCalls;
};

// One pixel value for every pixel.
void WritePng(const std::string& path, int width, int height, uint32_t pixel)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = new uint32_t[static_cast<std::size_t>(width) * height];
    for (int i = 0; i < width * height; ++i)
        image.mBits[i] = pixel;
    // A failure here ends only this helper; the test that called it runs on and fails again where
    // it needs the image.
    ASSERT_TRUE(ImageLib::WritePNGImage(path, &image));
}

// Owns the application, the fake sound manager's log and a fresh manager for each test. Parse and
// ParseGroup feed the manager a manifest, and the record helpers below look into its maps without
// going through the lookups under test.
class ResourceManagerTest : public ::testing::Test {
protected:
    ResourceManagerTest()
    {
        mSounds = new FakeSoundManager();
        mApp.mSoundManager = mSounds;  // the application deletes it
        mDir = TalvoTest::MakeTempDir("resources");
    }
    ~ResourceManagerTest() override
    {
        // The manager goes first so that the image references in its records are dropped before
        // the shared images are cleaned. Without the explicit reset it would still hold them
        // during the clean-up, since members are destroyed only after this body.
        mManager.reset();
        mApp.CleanSharedImages();
    }

    /// Writes a manifest whose body is given and parses it.
    bool Parse(const std::string& body)
    {
        // Parsing does not clear an error of an earlier load; a test that
        // reads a second manifest starts it clean.
        mManager->mHadError = false;
        mManager->mErrorText.clear();
        mManifest = mDir + "/resources.xml";
        EXPECT_TRUE(TalvoTest::WriteFile(mManifest, body));
        return mManager->ParseResourcesFile(mManifest);
    }

    /// A manifest with one section of entries, paths under the fixture folder.
    bool ParseGroup(const std::string& group, const std::string& entries)
    {
        // mDir becomes the default path, so an entry path "a.png" is filed as mDir + "/a.png".
        // Paths that start with "!" and a font's image attribute do not get it.
        return Parse("<ResourceManifest><Resources id=\"" + group + "\"><SetDefaults path=\"" + mDir +
                     "\"/>" + entries + "</Resources></ResourceManifest>");
    }

    template <class T>
    T* Record(ResourceManager::ResMap& map, const std::string& id)
    {
        // The cast is unchecked: T has to be the record type that the given map holds, which the
        // three wrappers below ensure by pairing them. An undeclared id gives null.
        const auto it = map.find(id);
        return it == map.end() ? nullptr : static_cast<T*>(it->second);
    }
    ResourceManager::ImageRes* ImageRec(const std::string& id) { return Record<ResourceManager::ImageRes>(mManager->mImages, id); }
    ResourceManager::SoundRes* SoundRec(const std::string& id) { return Record<ResourceManager::SoundRes>(mManager->mSounds, id); }
    ResourceManager::FontRes*  FontRec(const std::string& id) { return Record<ResourceManager::FontRes>(mManager->mFonts, id); }

    // The id must be declared, as the record is dereferenced without a check. Null then means that
    // the record exists but holds no image.
    Talvo::DDImage* LoadedImage(const std::string& id) { return ImageRec(id)->mImage; }

    // Declared before mManager, which takes its address, so it is built earlier and destroyed
    // later.
    TalvoTest::DrawTestApp           mApp;
    // A second, non-owning pointer to the object in mApp, kept with its full type so that tests
    // can reach mSlots and mCalls.
    FakeSoundManager*                mSounds;
    std::string                      mDir;
    // Path of the last manifest that Parse wrote; the error tests need it for the expected text.
    std::string                      mManifest;
    // This initializer runs before the constructor body, so the manager is created before the fake
    // is put into mApp.
    std::unique_ptr<ResourceManager> mManager = std::make_unique<ResourceManager>(&mApp);
};

// ---- The manifest ----

TEST_F(ResourceManagerTest, PrefixesGiveIdsAndPaths)
{
    // Covers both forms of SetDefaults. The path "gfx\" turns into "gfx/" and is put before entry
    // paths; the prefix "IMG_/" loses its slash. The second SetDefaults replaces the first from
    // there on, and its empty path still adds a slash, giving "/snd/pop.wav".
    ASSERT_TRUE(Parse("<?xml version=\"1.0\"?><!-- c --><ResourceManifest>"
                      "<Resources id=\"Init\">"
                      "<SetDefaults path=\"gfx\\\" idprefix=\"IMAGE_\"/>"
                      "<Image path=\"images\\ball.png\"/>"
                      "<Image id=\"PROG\" path=\"!program\"/>"
                      "<Image id=\"BANG\" path=\"!other\"/>"
                      "<SetDefaults path=\"\" idprefix=\"IMG_/\"/>"
                      "<Sound path=\"snd/pop.wav\"/>"
                      "</Resources></ResourceManifest>"))
        << mManager->GetErrorText();
    // Without an id the file name serves, less its folder and extension: "images\ball.png" gives
    // "ball", and the prefix makes it "IMAGE_ball". The backslash within the entry's own path is
    // kept.
    const auto* ball = ImageRec("IMAGE_ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->mPath, "gfx/images\\ball.png");
    EXPECT_EQ(ball->mGroup, "Init");
    EXPECT_FALSE(ball->mProgramMade);
    // The attribute map holds the text as written, before the default path is added.
    EXPECT_EQ(ball->mAttributes.at("path"), "images\\ball.png");
    // The prefix applies to explicit ids as well, but a path starting with "!" gets no default
    // path. Only "!program" marks the image as made by the program.
    EXPECT_EQ(ImageRec("IMAGE_PROG")->mPath, "!program");
    EXPECT_TRUE(ImageRec("IMAGE_PROG")->mProgramMade);
    EXPECT_EQ(ImageRec("IMAGE_BANG")->mPath, "!other");
    EXPECT_FALSE(ImageRec("IMAGE_BANG")->mProgramMade);
    ASSERT_NE(SoundRec("IMG_pop"), nullptr);
    EXPECT_EQ(SoundRec("IMG_pop")->mPath, "/snd/pop.wav");
    // Three images and one sound, found under "init" although the section is called "Init".
    EXPECT_EQ(mManager->mGroups["init"].size(), 4u);
}

TEST_F(ResourceManagerTest, ImageAttributesFillTheRecord)
{
    // A has each attribute set, B has values that must be ignored or corrected, and C has separate
    // frame delays. The flags count by presence, so nopal="0" still turns palettising off.
    ASSERT_TRUE(ParseGroup("G", "<Image id=\"A\" path=\"a.png\" nopal=\"0\" a4r4g4b4=\"\" a8r8g8b8=\"1\" minsubdivide=\"\" "
                                "ddsurface=\"\" nobits2d=\"\" noalpha=\"\" alphaimage=\"a_.png\" alphagrid=\"g.png\" "
                                "alphacolor=\"ff00ff\" variant=\"v\" rows=\"4\" cols=\"2\" anim=\"PingPong\" "
                                "framedelay=\"5\" framemap=\"3,5,,7\"/>"
                                "<Image id=\"B\" path=\"b.png\" framedelay=\"9\" rows=\"0\" cols=\"-3\"/>"
                                "<Image id=\"C\" path=\"c.png\" rows=\"4\" cols=\"2\" anim=\"loop\" "
                                "begindelay=\"7\" perframedelay=\"1,2\"/>"))
        << mManager->GetErrorText();
    const auto* a = ImageRec("A");
    EXPECT_FALSE(a->mPalettize);
    EXPECT_TRUE(a->mA4R4G4B4 && a->mA8R8G8B8 && a->mMinSubdivide && a->mDDSurface);
    EXPECT_TRUE(a->mNoBits) << "nobits2d while 3-D is off";
    EXPECT_FALSE(a->mLookForAlpha);
    EXPECT_EQ(a->mAlphaImagePath, mDir + "/a_.png");
    EXPECT_EQ(a->mAlphaGridPath, mDir + "/g.png");
    EXPECT_EQ(a->mAlphaColor, 0xFF00FFu);
    EXPECT_EQ(a->mVariant, "v");
    EXPECT_EQ(a->mAnim.mAnimType, Talvo::AnimPingPong);
    EXPECT_EQ(a->mAnim.mFrameDelay, 5);
    // Rows 4 by cols 2 gives 4 cels, not 8. They run 0 to 3 and back to 1, and the end cels are
    // not doubled, so the map has 6 entries. The framemap attribute "3,5,,7" has no effect here.
    EXPECT_EQ(a->mAnim.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}))
        << "a ping-pong builds its own frame map over the 4 cels";

    const auto* b = ImageRec("B");
    EXPECT_TRUE(b->mPalettize);
    EXPECT_FALSE(b->mNoBits);
    EXPECT_EQ(b->mAlphaColor, 0xFFFFFFu);
    EXPECT_EQ(b->mAnim.mAnimType, Talvo::AnimNone);
    EXPECT_EQ(b->mAnim.mFrameDelay, 1) << "framedelay without anim is ignored";
    EXPECT_EQ(b->mRows, 1) << "rows of 0 count as 1";
    EXPECT_EQ(b->mCols, 1) << "cols below 0 count as 1";

    const auto* c = ImageRec("C");
    EXPECT_EQ(c->mAnim.mAnimType, Talvo::AnimLoop);
    EXPECT_EQ(c->mAnim.mNumCels, 4);
    // begindelay replaces the first entry of "1,2", giving 7,2; the list is then filled up to the
    // 4 cels with the default delay of 1.
    EXPECT_EQ(c->mAnim.mPerFrameDelay, (std::vector<int>{7, 2, 1, 1}));
}

TEST(ReadIntVectorTest, ReadsAsAtoiBetweenCommas)
{
    // An empty field counts as 0, so "" gives one entry and "1," gives two. Reading stops at the
    // first character that is no digit, making "4x" 4 and "y" 0, and a number too large for int
    // ends at its maximum.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"3,5,,7", {3, 5, 0, 7}}, {"", {0}}, {"1,", {1, 0}}, {" -2, 4x,y", {-2, 4, 0}},
        {"99999999999", {2147483647}},
    };
    for (const auto& [text, expected] : cases) {
        // The old entry has to disappear: the list is replaced, not appended to.
        std::vector<int> list{42};
        Talvo::ReadIntVector(text, list);
        EXPECT_EQ(list, expected) << text;
    }
}

TEST_F(ResourceManagerTest, SoundAndFontAttributes)
{
    ASSERT_TRUE(ParseGroup("G", "<Sound id=\"S\" path=\"s\" volume=\"0.5\" pan=\"-20\"/>"
                                "<Sound id=\"T\" path=\"t\"/>"
                                "<Font id=\"SYS\" path=\"!sys:Tahoma\" size=\"12\" bold=\"false\" shadow=\"\" "
                                "tags=\"a b\"/>"
                                "<Font id=\"DESC\" path=\"f.txt\" size=\"9\" bold=\"1\" italic=\"1\"/>"
                                "<Font id=\"OLD\" path=\"w.txt\" image=\"glyphs.png\"/>"))
        << mManager->GetErrorText();
    EXPECT_DOUBLE_EQ(SoundRec("S")->mVolume, 0.5);
    EXPECT_EQ(SoundRec("S")->mPan, -20);
    // -1 marks a sound that is declared but not loaded; slot ids start at 0.
    EXPECT_EQ(SoundRec("S")->mSoundId, -1);
    // A negative volume means that none is set, and the loader then leaves the base volume alone.
    // 0 could not serve for this because it is a valid volume.
    EXPECT_DOUBLE_EQ(SoundRec("T")->mVolume, -1.0);
    EXPECT_EQ(SoundRec("T")->mPan, 0);

    const auto* sys = FontRec("SYS");
    EXPECT_TRUE(sys->mSysFont);
    // The "!sys:" marker is cut off and the default folder is not added, since the rest is a font
    // name and not a file.
    EXPECT_EQ(sys->mPath, "Tahoma");
    EXPECT_EQ(sys->mPointSize, 12);
    EXPECT_TRUE(sys->mBold) << "a flag counts by presence";
    EXPECT_TRUE(sys->mShadow);
    EXPECT_FALSE(sys->mItalic || sys->mUnderline);
    EXPECT_EQ(sys->mTags, "a b");

    const auto* desc = FontRec("DESC");
    EXPECT_FALSE(desc->mSysFont);
    EXPECT_FALSE(desc->mBold || desc->mItalic) << "styles are read for system fonts only";
    EXPECT_EQ(desc->mPointSize, 0);
    EXPECT_EQ(FontRec("OLD")->mImagePath, "glyphs.png") << "the glyph image is taken as written";
}

TEST_F(ResourceManagerTest, SectionsMergeWithoutRegardToCaseAndKeepTheirName)
{
    // Image "a" and sound "a" can coexist because ids are unique only within a kind.
    ASSERT_TRUE(Parse("<ResourceManifest><Resources id=\"Game\"><Image path=\"a.png\"/></Resources>"
                      "<Resources id=\"game\"><Image path=\"b.png\"/><Sound id=\"a\" path=\"a\"/></Resources>"
                      "</ResourceManifest>"));
    ASSERT_EQ(mManager->mGroups.size(), 1u);
    EXPECT_EQ(mManager->mGroups["GAME"].size(), 3u);
    // Each record keeps the spelling of its own section. This matters later: counting and deleting
    // compare that spelling exactly, while loading does not look at case.
    EXPECT_EQ(ImageRec("a")->mGroup, "Game");
    EXPECT_EQ(ImageRec("b")->mGroup, "game");
    EXPECT_EQ(mManager->GetNumResources("Game"), 1) << "counts compare the group exactly";
    EXPECT_EQ(mManager->GetNumResources("game"), 2);
    // An empty group name counts the resources of both sections.
    EXPECT_EQ(mManager->GetNumResources(""), 3);
}

// One faulty manifest with the exact error it must give.
struct ManifestErrorCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;      // the whole file
    const char* expected;  // error text; "@" stands for " in File '<manifest>'"
};

const ManifestErrorCase kManifestErrors[] = {
    {"FirstTagMustBeTheManifest", "<?xml version=\"1.0\"?>\n<Resources id=\"a\">\n</Resources>",
     "Expecting ResourceManifest tag on Line 2@"},
    {"SectionNeedsId", "<ResourceManifest>\n<Resources>\n</Resources></ResourceManifest>",
     "No id specified. on Line 2@"},
    {"EmptyIdToo", "<ResourceManifest><Resources id=\"\"></Resources></ResourceManifest>",
     "No id specified. on Line 1@"},
    {"OnlySectionsInTheBody", "<ResourceManifest>\n\n<Image path=\"a\"/></ResourceManifest>",
     "Invalid Section 'Image' on Line 3@"},
    {"OnlyEntriesInASection", "<ResourceManifest><Resources id=\"a\"><Bogus/></Resources></ResourceManifest>",
     "Invalid Section 'Bogus' on Line 1@"},
    {"NoTextInTheBody", "<ResourceManifest>hello<Resources id=\"a\"/></ResourceManifest>",
     "Element Not Expected 'hello' on Line 1@"},
    {"NoTextInASection", "<ResourceManifest><Resources id=\"a\">x</Resources></ResourceManifest>",
     "Element Not Expected 'x' on Line 1@"},
    {"EntriesHaveNoChildren",
     "<ResourceManifest><Resources id=\"a\"><Image path=\"a\"><X/></Image></Resources></ResourceManifest>",
     "Unexpected element found. on Line 1@"},
    {"EntryNeedsPath", "<ResourceManifest><Resources id=\"a\"><Sound id=\"s\"/></Resources></ResourceManifest>",
     "No path specified. on Line 1@"},
    {"EntryNeedsNonEmptyPath",
     "<ResourceManifest><Resources id=\"a\"><Font path=\"\"/></Resources></ResourceManifest>",
     "No path specified. on Line 1@"},
    {"IdsAreUniquePerKind",
     "<ResourceManifest><Resources id=\"a\">\n<Image id=\"x\" path=\"a\"/><Sound id=\"x\" path=\"a\"/>\n"
     "<Image id=\"x\" path=\"b\"/></Resources></ResourceManifest>",
     "Resource already defined. on Line 3@"},
    {"UnknownAnimation",
     "<ResourceManifest><Resources id=\"a\"><Image path=\"a\" anim=\"spin\"/></Resources></ResourceManifest>",
     "Invalid animation type. on Line 1@"},
    {"HugeAnimationIsRefused",
     "<ResourceManifest><Resources id=\"a\"><Image path=\"a\" anim=\"pingpong\" rows=\"2000000000\"/>"
     "</Resources></ResourceManifest>",
     "Animation too long. on Line 1@"},
    {"SysFontNeedsSize",
     "<ResourceManifest><Resources id=\"a\"><Font path=\"!sys:Arial\"/></Resources></ResourceManifest>",
     "SysFont needs point size on Line 1@"},
    {"SysFontNeedsPositiveSize",
     "<ResourceManifest><Resources id=\"a\"><Font path=\"!sys:Arial\" size=\"0\"/></Resources></ResourceManifest>",
     "SysFont needs point size on Line 1@"},
    {"CutOffInsideASection", "<ResourceManifest>\n<Resources id=\"a\"><Image path=\"a\"/>\n",
     "Unexpected End of File on Line 3@"},
    {"EmptyFile", "", "Expecting ResourceManifest tag on Line 1@"},
};

// Combines the fixture with the parameter interface, so that the table tests can use Parse and
// mManager like the others.
class ManifestErrorTest : public ResourceManagerTest, public ::testing::WithParamInterface<ManifestErrorCase> {};

TEST_P(ManifestErrorTest, RecordsTheTextWithLineAndFile)
{
    const ManifestErrorCase& c = GetParam();
    EXPECT_FALSE(Parse(c.text));
    std::string expected = c.expected;
    // Done after Parse, which sets mManifest. Only the first "@" is replaced.
    const auto at = expected.find('@');
    if (at != std::string::npos)
        expected.replace(at, 1, " in File '" + mManifest + "'");
    EXPECT_EQ(mManager->GetErrorText(), expected);
    EXPECT_TRUE(mManager->HadError());
    // The parser must be gone after a failure too, not just after a good parse.
    EXPECT_EQ(mManager->mParser, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Manifest, ManifestErrorTest, ::testing::ValuesIn(kManifestErrors),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ResourceManagerTest, MissingManifestIsReportedWithoutSuffix)
{
    // Calls the manager directly because Parse would create the file first.
    EXPECT_FALSE(mManager->ParseResourcesFile(mDir + "/nothing.xml"));
    EXPECT_EQ(mManager->GetErrorText(), "Resource file not found: " + mDir + "/nothing.xml");
}

TEST_F(ResourceManagerTest, AFailureKeepsTheRecordsBeforeIt)
{
    // Entries are filed as they are read and nothing is rolled back. "bad" is therefore present
    // with its attributes only partly read, and "after" is never reached.
    EXPECT_FALSE(ParseGroup("G", "<Image id=\"ok\" path=\"a\"/><Image id=\"bad\" path=\"b\" anim=\"x\"/>"
                                 "<Image id=\"after\" path=\"c\"/>"));
    EXPECT_NE(ImageRec("ok"), nullptr);
    EXPECT_NE(ImageRec("bad"), nullptr) << "filed before its own attributes were read";
    EXPECT_EQ(ImageRec("after"), nullptr);
}

TEST_F(ResourceManagerTest, PathValueEndingInSlashAndTrailingContentAreAccepted)
{
    // A default path that already ends in a slash gets no second one. The blank before "/>" and
    // the comment after the closing tag must not upset the parser.
    ASSERT_TRUE(Parse("<ResourceManifest><Resources id=\"a\"><SetDefaults path=\"gfx/\"/>"
                      "<Image path=\"x.png\" /></Resources></ResourceManifest><!-- end -->"))
        << mManager->GetErrorText();
    EXPECT_EQ(ImageRec("x")->mPath, "gfx/x.png");
}

// ---- Loading images ----

TEST_F(ResourceManagerTest, ImageLoadAppliesFlagsCelsAndAnimation)
{
    WritePng(mDir + "/strip.png", 8, 4, 0xFF102030);
    ASSERT_TRUE(ParseGroup("Init", "<Image id=\"S\" path=\"strip.png\" nopal=\"\" cols=\"4\" rows=\"2\" anim=\"once\" "
                                   "framedelay=\"3\" a4r4g4b4=\"\" a8r8g8b8=\"\" minsubdivide=\"\"/>"));
    // The section is "Init" and the load asks for "init"; the loaded name is then found as "INIT".
    // Loading and its record of names both disregard case.
    ASSERT_TRUE(mManager->LoadResources("init")) << mManager->GetErrorText();
    Talvo::DDImage* image = LoadedImage("S");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 8);
    EXPECT_EQ(image->mNumCols, 4);
    EXPECT_EQ(image->mNumRows, 2);
    // The three attributes set one bit each, 13 in sum. The test is for equality, so an additional
    // flag would fail it as well.
    EXPECT_EQ(image->mD3DFlags, 4 | 8 | 1);
    ASSERT_NE(image->mAnimInfo, nullptr);
    EXPECT_EQ(image->mAnimInfo->mAnimType, Talvo::AnimOnce);
    // Cols 4 by rows 2 gives 4 cels, the larger count and not the product.
    EXPECT_EQ(image->mAnimInfo->mNumCels, 4);
    EXPECT_EQ(image->mAnimInfo->mFrameDelay, 3);
    EXPECT_EQ(image->GetBits()[0], 0xFF102030u);
    EXPECT_EQ(mManager->mLoadedGroupNames.count("INIT"), 1u);

    Talvo::SharedImageRef ref = mManager->GetImageThrow("S");
    EXPECT_EQ(static_cast<Talvo::DDImage*>(ref), image);
    // One reference belongs to the record and one to ref. The plain pointer in image does not
    // count, so it is valid only while a reference lives.
    EXPECT_EQ(ref.mSharedImage->mRefCount, 2) << "the lookup's reference counts";
}

TEST_F(ResourceManagerTest, PalettisingAndNoBits)
{
    WritePng(mDir + "/p.png", 4, 4, 0xFF00FF00);
    // Both entries name the same file. The variant keeps N a separate image; otherwise nopal and
    // nobits would act on the image that P uses.
    ASSERT_TRUE(ParseGroup("G", "<Image id=\"P\" path=\"p.png\"/><Image id=\"N\" path=\"p.png\" variant=\"n\" nopal=\"\" "
                                "nobits=\"\"/>"));
    ASSERT_TRUE(mManager->LoadResources("G")) << mManager->GetErrorText();
    EXPECT_NE(LoadedImage("P")->mColorTable, nullptr) << "offered to Palletize";
    EXPECT_EQ(LoadedImage("N")->mColorTable, nullptr);
    EXPECT_TRUE(LoadedImage("N")->mPurgeBits);
    EXPECT_EQ(LoadedImage("N")->mBits, nullptr) << "nobits drops the 32-bit pixels";
}

TEST_F(ResourceManagerTest, DDSurfaceImagesWantASurfaceAndPalettisingKeepsOne)
{
    WritePng(mDir + "/opaque.png", 4, 4, 0xFF00FF00);
    WritePng(mDir + "/soft.png", 4, 4, 0x80FF0000);
    WritePng(mDir + "/plain.png", 4, 4, 0xFF0000FF);
    // O is fully opaque, S has alpha 0x80 throughout, and P is left unpalettised so that the
    // second half can palettise it later.
    ASSERT_TRUE(ParseGroup("G", "<Image id=\"O\" path=\"opaque.png\" ddsurface=\"\"/>"
                                "<Image id=\"S\" path=\"soft.png\" ddsurface=\"\"/>"
                                "<Image id=\"P\" path=\"plain.png\" nopal=\"\"/>"));
    ASSERT_TRUE(mManager->LoadResources("G")) << mManager->GetErrorText();
    EXPECT_TRUE(LoadedImage("O")->mWantSurface);
    EXPECT_TRUE(LoadedImage("O")->mPurgeBits);
    EXPECT_FALSE(LoadedImage("S")->mWantSurface) << "partial alpha stays in bits";

    // Once the image lives in a surface, a later record that palettises it
    // marks it for that instead of dropping the surface.
    Talvo::DDImage* plain = LoadedImage("P");
    // Put in by hand to bring the image into the state that the next load has to respect.
    auto* surface = new Talvo::DIRECTDRAWSURFACE3();  // the image releases it
    plain->mSurface = surface;
    // P2 has the same path and no variant, so it gets P's image. It lacks nopal, which makes this
    // load ask for palettising.
    ASSERT_TRUE(Parse("<ResourceManifest><Resources id=\"H\"><SetDefaults path=\"" + mDir +
                      "\"/><Image id=\"P2\" path=\"plain.png\"/></Resources></ResourceManifest>"));
    ASSERT_TRUE(mManager->LoadResources("H")) << mManager->GetErrorText();
    ASSERT_EQ(LoadedImage("P2"), plain);
    EXPECT_EQ(plain->mSurface, surface);
    EXPECT_TRUE(plain->mWantPal);
    // No colour table yet: the wish is only noted in mWantPal, and the surface stays in place.
    EXPECT_EQ(plain->mColorTable, nullptr);
}

TEST_F(ResourceManagerTest, AlphaImageGivesEveryPixelItsBlueByteAsAlpha)
{
    WritePng(mDir + "/a.png", 3, 2, 0xFF123456);
    // The blue byte 0x80 of the mask becomes the alpha, turning 0xFF123456 into 0x80123456. The
    // mask's own alpha of 0xFF is not used.
    WritePng(mDir + "/mask.png", 3, 2, 0xFF000080);
    WritePng(mDir + "/narrow.png", 2, 2, 0xFF000080);
    ASSERT_TRUE(ParseGroup("G", "<Image id=\"A\" path=\"a.png\" nopal=\"\" alphaimage=\"mask.png\"/>"));
    ASSERT_TRUE(mManager->LoadResources("G")) << mManager->GetErrorText();
    const uint32_t* bits = LoadedImage("A")->GetBits();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bits[i], 0x80123456u) << i;

    // The variant forces a fresh load. Without it B would share A's image, which already has its
    // alpha. The mask is 2 wide and the image 3, so the sizes clash.
    ASSERT_TRUE(ParseGroup("H", "<Image id=\"B\" path=\"a.png\" variant=\"b\" alphaimage=\"narrow.png\"/>"));
    EXPECT_FALSE(mManager->LoadResources("H"));
    EXPECT_EQ(mManager->GetErrorText(),
              "AlphaImage size mismatch between " + mDir + "/a.png and " + mDir + "/narrow.png");
    EXPECT_EQ(LoadedImage("B"), nullptr) << "the record keeps no image";

    // The missing mask is reported by its own path, not by that of the image.
    ASSERT_TRUE(ParseGroup("I", "<Image id=\"C\" path=\"a.png\" variant=\"c\" alphaimage=\"none.png\"/>"));
    EXPECT_FALSE(mManager->LoadResources("I"));
    EXPECT_EQ(mManager->GetErrorText(), "Failed to load image: " + mDir + "/none.png");
}

TEST_F(ResourceManagerTest, AlphaGridIsMergedIntoEveryWholeCel)
{
    // 100 wide with 3 columns: cels 33 wide, the last pixel column is left over.
    WritePng(mDir + "/grid_img.png", 100, 2, 0xFFAABBCC);
    ImageLib::Image grid;
    grid.mWidth = 33;
    grid.mHeight = 1;
    grid.mBits = new uint32_t[33];
    // The blue byte equals the column, so the alpha in the result tells which grid pixel was
    // merged.
    for (int x = 0; x < 33; ++x)
        grid.mBits[x] = 0xFF000000u | static_cast<uint32_t>(x);
    ASSERT_TRUE(ImageLib::WritePNGImage(mDir + "/grid.png", &grid));
    // Two rows make the cels 1 pixel high, which matches the grid's 33 by 1.
    ASSERT_TRUE(ParseGroup("G", "<Image id=\"G\" path=\"grid_img.png\" nopal=\"\" cols=\"3\" rows=\"2\" "
                                "alphagrid=\"grid.png\"/>"));
    ASSERT_TRUE(mManager->LoadResources("G")) << mManager->GetErrorText();
    const uint32_t* bits = LoadedImage("G")->GetBits();
    for (int y = 0; y < 2; ++y) {
        // The grid starts again in each cel: column 40 lies at 40 % 33 = 7 in the second cel, so
        // its pixel becomes 0x07AABBCC.
        for (int x = 0; x < 99; ++x)
            ASSERT_EQ(bits[y * 100 + x], (static_cast<uint32_t>(x % 33) << 24) | 0xAABBCC) << x << "," << y;
        EXPECT_EQ(bits[y * 100 + 99], 0xFFAABBCCu) << "the last column keeps its alpha";
    }

    // Two columns and one row give cels of 50 by 2, which the 33 by 1 grid does not fit.
    ASSERT_TRUE(ParseGroup("H", "<Image id=\"H\" path=\"grid_img.png\" variant=\"h\" cols=\"2\" "
                                "alphagrid=\"grid.png\"/>"));
    EXPECT_FALSE(mManager->LoadResources("H"));
    EXPECT_EQ(mManager->GetErrorText(),
              "GridAlphaImage size mismatch between " + mDir + "/grid_img.png and " + mDir + "/grid.png");
}

TEST_F(ResourceManagerTest, ImagesAreSharedByPathAndVariant)
{
    WritePng(mDir + "/s.png", 2, 2, 0xFFFFFFFF);
    // B differs from A only in letter case and must come from the shared image, even on a file
    // system where S.PNG does not exist.
    ASSERT_TRUE(ParseGroup("G", "<Image id=\"A\" path=\"s.png\"/><Image id=\"B\" path=\"S.PNG\"/>"
                                "<Image id=\"C\" path=\"s.png\" variant=\"x\"/>"));
    ASSERT_TRUE(mManager->LoadResources("G")) << mManager->GetErrorText();
    EXPECT_EQ(LoadedImage("A"), LoadedImage("B"));
    EXPECT_NE(LoadedImage("A"), LoadedImage("C"));
}

TEST_F(ResourceManagerTest, ProgramMadeImageIsPassedOverAndNotFound)
{
    // The record is declared, but it is left out of the count and loading passes it by without an
    // error. Its image stays null, and the lookup treats this like an unknown id.
    ASSERT_TRUE(ParseGroup("G", "<Image id=\"P\" path=\"!program\"/>"));
    EXPECT_EQ(mManager->GetNumResources("G"), 0);
    ASSERT_TRUE(mManager->LoadResources("G"));
    EXPECT_EQ(LoadedImage("P"), nullptr);
    try {
        mManager->GetImageThrow("P");
        FAIL() << "no throw";
    } catch (const ResourceManagerException& e) {
        EXPECT_EQ(e.mMessage, "Image resource not found: P");
    }
}

// ---- Groups, lookups and release ----

TEST_F(ResourceManagerTest, FailedLoadKeepsEarlierLoadsAndLookupsCarryTheFirstError)
{
    WritePng(mDir + "/ok.png", 1, 1, 0xFF000000);
    // Resources load in the order of the manifest, across kinds: OK and SND are done when GONE
    // fails, and LATE is not reached.
    ASSERT_TRUE(ParseGroup("G", "<Image id=\"OK\" path=\"ok.png\"/><Sound id=\"SND\" path=\"s\"/>"
                                "<Image id=\"GONE\" path=\"gone.png\"/><Image id=\"LATE\" path=\"ok.png\" "
                                "variant=\"late\"/>"));
    EXPECT_FALSE(mManager->LoadResources("G"));
    const std::string first = "Failed to load image: " + mDir + "/gone.png";
    EXPECT_EQ(mManager->GetErrorText(), first);
    EXPECT_NE(LoadedImage("OK"), nullptr);
    EXPECT_EQ(SoundRec("SND")->mSoundId, 0);
    EXPECT_EQ(LoadedImage("LATE"), nullptr) << "loading stops at the failure";
    // A group counts as loaded only when it loads to its end, so a later LoadResources tries
    // again.
    EXPECT_EQ(mManager->mLoadedGroupNames.count("G"), 0u);

    try {
        mManager->GetSoundThrow("nope");
        FAIL() << "no throw";
    } catch (const ResourceManagerException& e) {
        EXPECT_EQ(e.mMessage, first) << "the first error is kept";
    }
    // A standing error does not block the lookup of something that is loaded.
    EXPECT_EQ(mManager->GetSoundThrow("SND"), 0);
    EXPECT_FALSE(mManager->LoadNextResource()) << "nothing loads while the error stands";

    // An undeclared group has nothing that could fail. The true result shows that starting a load
    // drops the earlier error.
    ASSERT_TRUE(mManager->LoadResources("Other"));
    const struct {
        std::function<void()> lookup;
        const char*           text;
    } lookups[] = {
        {[&] { mManager->GetImageThrow("X"); }, "Image resource not found: X"},
        {[&] { mManager->GetSoundThrow("Y"); }, "Sound resource not found: Y"},
        {[&] { mManager->GetFontThrow("Z"); }, "Font resource not found: Z"},
    };
    for (const auto& l : lookups) {
        // Clears the error that the previous round's lookup left. Otherwise the next exception
        // would carry that first text again.
        mManager->StartLoadResources("Other");
        try {
            l.lookup();
            ADD_FAILURE() << "no throw for " << l.text;
        } catch (const ResourceManagerException& e) {
            EXPECT_EQ(e.mMessage, l.text);
            EXPECT_TRUE(mManager->HadError());
        }
    }
}

TEST_F(ResourceManagerTest, UnknownGroupLoadsNothingAndIsRecorded)
{
    ASSERT_TRUE(ParseGroup("G", "<Sound id=\"S\" path=\"s\"/>"));
    EXPECT_FALSE(mManager->LoadNextResource()) << "before any start";
    EXPECT_TRUE(mSounds->mCalls.empty());
    // Succeeds with nothing to load, and the name is recorded as loaded all the same.
    ASSERT_TRUE(mManager->LoadResources("Nowhere"));
    EXPECT_EQ(mManager->mLoadedGroupNames.count("nowhere"), 1u);
    EXPECT_FALSE(mManager->HadError());
}

TEST_F(ResourceManagerTest, DeleteComparesTheGroupExactlyAndTheGroupLoadsAgain)
{
    WritePng(mDir + "/i.png", 1, 1, 0xFF000000);
    ASSERT_TRUE(ParseGroup("Init", "<Image id=\"I\" path=\"i.png\"/><Sound id=\"S\" path=\"s\"/>"));
    ASSERT_TRUE(mManager->LoadResources("Init"));
    ASSERT_TRUE(mManager->LoadResources("Init")) << "a loaded group is found loaded";
    // The second LoadResources returned early: the only call so far is the one LoadSound.
    EXPECT_EQ(mSounds->mCalls.size(), 1u);

    // Two rules meet here. Resources are released only where the group's spelling matches exactly,
    // but the loaded name is removed without regard to case. Afterwards the image is still held
    // although the group no longer counts as loaded.
    mManager->DeleteResources("init");
    EXPECT_NE(LoadedImage("I"), nullptr) << "init releases nothing of Init";
    EXPECT_EQ(mManager->mLoadedGroupNames.count("Init"), 0u) << "but forgets the name";

    mManager->DeleteResources("Init");
    EXPECT_EQ(LoadedImage("I"), nullptr);
    EXPECT_EQ(SoundRec("S")->mSoundId, -1);
    EXPECT_EQ(mSounds->mCalls.back(), "ReleaseSound 0");
    // Dropping the reference does not delete the image at once; the application is only told that
    // shared images can be cleaned.
    EXPECT_TRUE(mApp.mSharedImagesReleased) << "the last reference asks for a clean-up";
    EXPECT_EQ(mManager->GetNumResources("Init"), 2) << "records stay declared";

    // Works because DeleteResources forgot the name; a group still on record would be skipped.
    ASSERT_TRUE(mManager->LoadResources("Init"));
    EXPECT_NE(LoadedImage("I"), nullptr);
    mManager->DeleteResources("");
    EXPECT_EQ(LoadedImage("I"), nullptr) << "an empty name releases everything";
    EXPECT_EQ(SoundRec("S")->mSoundId, -1);
}

TEST_F(ResourceManagerTest, GroupLoadsStepByStepOnASecondThread)
{
    WritePng(mDir + "/a.png", 2, 2, 0xFF0000FF);
    WritePng(mDir + "/b.png", 2, 2, 0xFF00FF00);
    // Five entries, of which the program-made one is neither counted nor loaded.
    ASSERT_TRUE(ParseGroup("Game", "<Image path=\"a.png\"/><Image path=\"b.png\" rows=\"2\"/>"
                                   "<Image id=\"P\" path=\"!program\"/><Sound id=\"s1\" path=\"x\"/>"
                                   "<Sound id=\"s2\" path=\"y\" volume=\"0\" pan=\"0\"/>"));
    // The total matches the number of times LoadNextResource returns true, so the two can be
    // compared as progress.
    const int total = mManager->GetNumResources("Game");
    EXPECT_EQ(total, 4);
    int done = 0;
    // Starts as true so that only a loader that runs to its end can clear it.
    bool failed = true;
    std::thread loader([&] {
        // StartLoadResources picks the group; LoadNextResource then takes one resource per call
        // and returns false at the end or on an error. HadError tells the two apart.
        mManager->StartLoadResources("Game");
        while (mManager->LoadNextResource())
            ++done;
        failed = mManager->HadError();
    });
    // The thread writes done and failed by reference, so they may be read only after the join.
    loader.join();
    EXPECT_FALSE(failed) << mManager->GetErrorText();
    EXPECT_EQ(done, total);
    EXPECT_EQ(LoadedImage("b")->mNumRows, 2);
    // s1 sets neither volume nor pan, so it causes no call after its load.
    EXPECT_EQ(mSounds->mCalls, (std::vector<std::string>{"LoadSound 0 " + mDir + "/x", "LoadSound 1 " + mDir + "/y",
                                      "SetBaseVolume 1 0.000000"}))
        << "a volume of 0 is passed, a pan of 0 is not";
}

// ---- Sounds ----

TEST_F(ResourceManagerTest, SoundFailures)
{
    // The volume of -0.5 is below 0 and is not passed on. That is why the call after A's LoadSound
    // is SetBasePan.
    ASSERT_TRUE(ParseGroup("G", "<Sound id=\"A\" path=\"a\" pan=\"5\" volume=\"-0.5\"/>"
                                "<Sound id=\"M\" path=\"missing\"/>"));
    EXPECT_FALSE(mManager->LoadResources("G"));
    EXPECT_EQ(mManager->GetErrorText(), "Failed to load sound: " + mDir + "/missing");
    EXPECT_EQ(SoundRec("M")->mSoundId, -1);
    // A holds slot 0, so 1 is the id that was tried for M.
    EXPECT_FALSE(mSounds->mSlots[1]) << "the id stays free";
    EXPECT_EQ(mSounds->mCalls[1], "SetBasePan 0 5");

    // With no free slot GetFreeSoundId returns -1, and the load has to fail with its own message.
    mSounds->mSlots.fill(true);
    ASSERT_TRUE(ParseGroup("H", "<Sound id=\"B\" path=\"b\"/>"));
    EXPECT_FALSE(mManager->LoadResources("H"));
    EXPECT_EQ(mManager->GetErrorText(), "Out of free sound ids");
}

// ---- Fonts ----

TEST_F(ResourceManagerTest, FontsOfEveryForm)
{
    // An empty descriptor and a width file are valid fonts of their forms.
    ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/font.txt", ""));
    // The widths of A and B, 6 and 7, add up to the 13 columns of the glyph image below.
    ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/widths.txt", "5 12\nA 6\nB 7\n"));
    WritePng(mDir + "/glyphs.png", 13, 4, 0xFFFFFFFF);
    // OLD spells out the folder of its image because the default path is not added there. COPY has
    // to stand after DESC, since a reference is resolved when it is loaded.
    ASSERT_TRUE(ParseGroup("G", "<Font id=\"SYS\" path=\"!sys:Tahoma\" size=\"11\" bold=\"\" underline=\"\" shadow=\"\"/>"
                                "<Font id=\"DESC\" path=\"font.txt\" tags=\"one, two\r\n\tone\"/>"
                                "<Font id=\"OLD\" path=\"widths.txt\" image=\"" + mDir + "/glyphs.png\"/>"
                                "<Font id=\"COPY\" path=\"!ref:DESC\" tags=\"three\"/>"));
    ASSERT_TRUE(mManager->LoadResources("G")) << mManager->GetErrorText();

    // The cast also checks the kind of font: a font of another class would give null.
    auto* sys = dynamic_cast<Talvo::SysFont*>(mManager->GetFontThrow("SYS"));
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->mPointSize, 11);
    EXPECT_TRUE(sys->mBold && sys->mUnderline && sys->mShadow);
    EXPECT_FALSE(sys->mItalic);

    auto* desc = dynamic_cast<Talvo::ImageFont*>(mManager->GetFontThrow("DESC"));
    ASSERT_NE(desc, nullptr);
    // Commas, blanks, tabs and line breaks all separate tags. They are turned to upper case, and
    // the second "one" is dropped as a duplicate.
    EXPECT_EQ(desc->mTags, (std::vector<std::string>{"ONE", "TWO"}));
    auto* copy = dynamic_cast<Talvo::ImageFont*>(mManager->GetFontThrow("COPY"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, desc) << "a reference gets its own copy";
    // Copy and original share the glyph data, but each has its own tags. "three" is added to the
    // copy alone, so DESC stays at two.
    EXPECT_EQ(copy->mFontData, desc->mFontData);
    EXPECT_EQ(copy->mTags, (std::vector<std::string>{"ONE", "TWO", "THREE"}));
    EXPECT_EQ(desc->mTags.size(), 2u);

    ASSERT_NE(FontRec("OLD")->mFontImage, nullptr);
    EXPECT_EQ(FontRec("OLD")->mFontImage->mWidth, 13);
    EXPECT_NE(mManager->GetFont("OLD"), nullptr);

    mManager->DeleteResources("G");
    // GetFont returns null for a font that is not loaded, where GetFontThrow would throw.
    EXPECT_EQ(mManager->GetFont("DESC"), nullptr);
    // The glyph image is held by the record apart from the font, so it has to be released too.
    EXPECT_EQ(FontRec("OLD")->mFontImage, nullptr);
}

TEST_F(ResourceManagerTest, LongTagTextIsSplitWhole)
{
    ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/font.txt", ""));
    // Long enough to show a fixed-size buffer in the splitting: the tag must come through uncut,
    // with its neighbours intact.
    const std::string longTag(2000, 'x');
    ASSERT_TRUE(ParseGroup("G", "<Font id=\"F\" path=\"font.txt\" tags=\"a," + longTag + " b\"/>"));
    ASSERT_TRUE(mManager->LoadResources("G")) << mManager->GetErrorText();
    auto* font = dynamic_cast<Talvo::ImageFont*>(mManager->GetFontThrow("F"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->mTags, (std::vector<std::string>{"A", std::string(2000, 'X'), "B"}));
}

TEST_F(ResourceManagerTest, FontFailures)
{
    ASSERT_TRUE(TalvoTest::WriteFile(mDir + "/font.txt", ""));
    // A reference to a font that is declared later, a descriptor that does not exist, and a
    // missing glyph image. In the last case w.txt is absent as well, yet the image is what gets
    // reported.
    const struct {
        const char* entries;
        std::string expected;
    } cases[] = {
        {"<Font id=\"R\" path=\"!ref:LATER\"/><Font id=\"LATER\" path=\"font.txt\"/>", "Ref font not found: LATER"},
        {"<Font id=\"D\" path=\"nofont.txt\"/>", "Failed to load font: " + mDir + "/nofont.txt"},
        {"<Font id=\"O\" path=\"w.txt\" image=\"nothing.png\"/>", "Failed to load image: nothing.png"},
    };
    int group = 0;
    for (const auto& c : cases) {
        // Records stay across manifests, so each round needs its own group and font id: G0 with
        // FG0, then G1 with FG1.
        const std::string name = "G" + std::to_string(group++);
        ASSERT_TRUE(ParseGroup(name, std::string("<Font id=\"F") + name + "\" path=\"font.txt\"/>" + c.entries))
            << mManager->GetErrorText();
        EXPECT_FALSE(mManager->LoadResources(name));
        EXPECT_EQ(mManager->GetErrorText(), c.expected);
        EXPECT_NE(mManager->GetFont("F" + name), nullptr) << "the font before it stays loaded";
    }
}

} // namespace
