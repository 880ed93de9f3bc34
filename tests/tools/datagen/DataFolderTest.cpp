// The data folder the build wrote, read as the game reads it: the manifest
// through the real resource manager, every group loaded and bound to the
// game's handles, and the sizes and cels the game's drawing relies on.
#include "game/controls/MenuBox.h"
#include "game/controls/SmallFrame.h"
#include "game/res/Res.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/graphics/SharedImageRef.h"
#include "talvoappframework/resources/ResourceManager.h"
#include "talvoappframework/sound/DSoundManager.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/sound/SoundMixer.h"
#include "PakLib/ResourceFolder.h"
#include "tests/support/DrawTestApp.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Row {
    int         mId;
    std::string mStringId;
    std::string mGroup;
    std::string mKind;
};

std::vector<Row> ReadTable()
{
    std::vector<Row> rows;
    std::ifstream in(KRAVELLA_RESOURCE_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '!')
            continue;
        std::istringstream fields(line);
        Row row;
        std::string id;
        std::getline(fields, id, '\t');
        std::getline(fields, row.mStringId, '\t');
        std::getline(fields, row.mGroup, '\t');
        std::getline(fields, row.mKind, '\t');
        row.mId = std::atoi(id.c_str());
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> GroupsInOrder(const std::vector<Row>& rows)
{
    std::vector<std::string> groups;
    for (const Row& r : rows)
        if (groups.empty() || groups.back() != r.mGroup)
            groups.push_back(r.mGroup);
    return groups;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Talvo::SetResourceFolder(KRAVELLA_DATA_DIR);
        mApp.mSoundManager = new Talvo::DSoundManager(false, new MACDIRECTSOUND(std::make_shared<Talvo::SoundMixer>()));
        mManager = std::make_unique<Talvo::ResourceManager>(&mApp);
        ASSERT_TRUE(mManager->ParseResourcesFile("properties/resources.xml")) << mManager->GetErrorText();
        mRows = ReadTable();
        ASSERT_EQ(mRows.size(), 623u);
    }
    void TearDown() override
    {
        mManager.reset();
        mApp.CleanSharedImages();
        Talvo::SetResourceFolder("");
    }

    void Load(const std::string& group)
    {
        ASSERT_TRUE(mManager->LoadResources(group)) << group << ": " << mManager->GetErrorText();
    }

    Talvo::Image* ImageOf(const std::string& id)
    {
        Talvo::SharedImageRef ref = mManager->GetImageThrow(id);
        return static_cast<Talvo::Image*>(ref);  // the record keeps its own reference
    }

    TalvoTest::DrawTestApp                  mApp;
    std::unique_ptr<Talvo::ResourceManager> mManager;
    std::vector<Row>                        mRows;
};

TEST_F(DataFolderTest, ManifestDeclaresEveryResourceOfTheTableInItsGroup)
{
    int images = 0, sounds = 0, fonts = 0;
    for (const Row& row : mRows) {
        ASSERT_EQ(row.mStringId, Talvo::GetStringIdById(row.mId));
        Talvo::ResourceManager::ResMap& map =
            row.mKind == "image" ? mManager->mImages : row.mKind == "sound" ? mManager->mSounds : mManager->mFonts;
        const auto it = map.find(row.mStringId);
        ASSERT_NE(it, map.end()) << row.mStringId << " is not declared as a " << row.mKind;
        EXPECT_EQ(it->second->mGroup, row.mGroup) << row.mStringId;
        EXPECT_FALSE(it->second->mProgramMade) << row.mStringId;
        (row.mKind == "image" ? images : row.mKind == "sound" ? sounds : fonts) += 1;
    }
    EXPECT_EQ(images, 560);
    EXPECT_EQ(sounds, 58);
    EXPECT_EQ(fonts, 5);
    EXPECT_EQ(mManager->mImages.size() + mManager->mSounds.size() + mManager->mFonts.size(), 623u) << "nothing more";
}

TEST_F(DataFolderTest, EveryGroupLoadsAndBindsEveryHandle)
{
    for (const std::string& group : GroupsInOrder(mRows)) {
        ASSERT_NO_FATAL_FAILURE(Load(group));
        EXPECT_EQ(mManager->GetNumResources(group),
                  static_cast<int>(std::count_if(mRows.begin(), mRows.end(), [&](const Row& r) { return r.mGroup == group; })));
        EXPECT_TRUE(Talvo::ExtractResourcesByName(mManager.get(), group.c_str())) << group << ": " << mManager->GetErrorText();
    }
    for (const Row& row : mRows) {
        switch (Talvo::GetResourceKind(row.mId)) {
        case Talvo::ResourceKind::Image: {
            Talvo::Image* image = Talvo::GetImageById(row.mId);
            ASSERT_NE(image, nullptr) << row.mStringId;
            EXPECT_GT(image->mWidth, 0) << row.mStringId;
            EXPECT_GT(image->mHeight, 0) << row.mStringId;
            break;
        }
        case Talvo::ResourceKind::Sound:
            EXPECT_GE(Talvo::GetSoundById(row.mId), 0) << row.mStringId;
            break;
        case Talvo::ResourceKind::Font:
            EXPECT_NE(Talvo::GetFontById(row.mId), nullptr) << row.mStringId;
            break;
        case Talvo::ResourceKind::None:
            ADD_FAILURE() << row.mStringId;
        }
    }
}

struct SizeCase {
    const char* mId;
    int         mWidth, mHeight, mCols;
};

TEST_F(DataFolderTest, ImagesHaveTheSizesAndCelsTheGameDrawsWith)
{
    for (const char* group : {"Init", "Game", "Level1", "Level39", "Level75", "Bonus3", "HiScoreScreen"})
        ASSERT_NO_FATAL_FAILURE(Load(group));
    const SizeCase cases[] = {
        // Stones roll through frames 0..100: one 32-pixel cel for each, so no
        // frame falls off the strip; turned about (16, 16).
        {"IMAGE_BALL_BLUE", 32 * 101, 32, 101},
        {"IMAGE_BALL_VIOLET", 32 * 101, 32, 101},
        {"IMAGE_BALL_MCOLOR", 32 * 101, 32, 101},
        {"IMAGE_BALL_CRUSH1", 32 * 101, 32, 101},
        {"IMAGE_BALL_CRUSH2", 32 * 101, 32, 101},
        {"IMAGE_BALL_BOMB", 32 * 101, 32, 101},
        // Drawn whole at the stone's corner: the shadow, the highlight, the glow at -20.
        {"IMAGE_BALL_BLACK", 32, 32, 1},
        {"IMAGE_BLIK", 32, 32, 1},
        {"IMAGE_BALL_GLOW", 40, 40, 1},
        // The aim's arrow tiles: cels 0..11, 32 high (tiles of 24 at scale 0.75).
        {"IMAGE_ARROW_UP_BLUE", 32 * 12, 32, 12},
        {"IMAGE_ARROW_UP_VIOLET_GLOW", 32 * 12, 32, 12},
        {"IMAGE_ARROW_UP_GREY", 32 * 12, 32, 12},
        // The lightning: the aim draws source rectangles (240, 0, 60, 480) and (360, 0, 60, 480).
        {"IMAGE_POWERUP_LIGHTNING", 420, 480, 7},
        // The progress bonus is read as ten cels side by side.
        {"IMAGE_POWERUP_PROGRESS", 300, 30, 10},
        // Falling powerups: the frame is centred 19 in from the corner, the
        // icons at their kind's offsets; gems are caught around (29, 29).
        {"IMAGE_POWERUP_FRAME", 48, 48, 1},
        {"IMAGE_POWERUP_STOP", 36, 36, 1},
        {"IMAGE_POWERUP_PTERO", 46, 46, 1},
        {"IMAGE_DIAMOND", 58, 58, 1},
        {"IMAGE_DIAMOND3", 58, 58, 1},
        // The pteranodon's wing cels.
        {"IMAGE_PTERONODON", 128 * 17, 128, 17},
        {"IMAGE_PTERONODON_SHADOW", 128 * 17, 128, 17},
        // The play field's edge fades: 40 tiles at 20-pixel steps across 800.
        {"IMAGE_GRAD_UP", 20, 40, 1},
        {"IMAGE_GRAD_DOWN", 20, 40, 1},
        // Backgrounds and bonus maps.
        {"IMAGE_LEVEL1", 800, 530, 1},
        {"IMAGE_LEVEL39", 800, 530, 1},
        {"IMAGE_LEVEL75", 800, 530, 1},
        {"IMAGE_BONUS_MAP3", 800, 530, 1},
        // Full screens.
        {"IMAGE_STONE_BACK", 800, 600, 1},
        {"IMAGE_MAIN_MENU", 800, 600, 1},
        {"IMAGE_MAP", 800, 600, 1},
    };
    for (const SizeCase& c : cases) {
        Talvo::Image* image = ImageOf(c.mId);
        ASSERT_NE(image, nullptr) << c.mId;
        EXPECT_EQ(image->mWidth, c.mWidth) << c.mId;
        EXPECT_EQ(image->mHeight, c.mHeight) << c.mId;
        EXPECT_EQ(image->mNumCols, c.mCols) << c.mId;
        EXPECT_EQ(image->mNumRows, 1) << c.mId;
    }

    // The pusher: square cels turned about half its height, at least 15 of
    // them (the crushed pusher draws cels 12..14); its shadow is as tall.
    Talvo::Image* pusher = ImageOf("IMAGE_SPYCHACZ");
    EXPECT_GE(pusher->mNumCols, 15);
    EXPECT_EQ(pusher->GetCelWidth(), pusher->mHeight);
    EXPECT_EQ(pusher->mWidth % pusher->mNumCols, 0);
    EXPECT_EQ(ImageOf("IMAGE_SPYCHACZ_SHADOW")->mHeight, pusher->mHeight);

    // The skull: its six mouth frames and the jaw share one size, and the
    // eye glares (7 + x, 26 + y for the level's offsets) fall inside it.
    Talvo::Image* jaw = ImageOf("IMAGE_DOOMSKULL_BOTTOM");
    for (int frame = 0; frame < 6; ++frame) {
        Talvo::Image* up = ImageOf(Talvo::GetStringIdById(231 + frame));
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(up->mWidth, jaw->mWidth);
        EXPECT_EQ(up->mHeight, jaw->mHeight);
        EXPECT_LT(7 + 50, up->mWidth);
        EXPECT_LT(26 + 44, up->mHeight);
    }

    // The launcher: the rope starts at x + 113, so every body frame and head
    // is 113 wide; the sun runs nine frames of ids 147 up.
    for (int id : {188, 189, 190, 191, 198, 199, 206, 207, 220}) {
        Talvo::Image* image = ImageOf(Talvo::GetStringIdById(id));
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(image->mWidth, 113) << Talvo::GetStringIdById(id);
    }

    // Nine-tile frames: tiles of a row share their height, tiles of a column
    // their width, so the borders meet.
    const auto w = [&](const char* id) { return ImageOf(id)->mWidth; };
    const auto h = [&](const char* id) { return ImageOf(id)->mHeight; };
    EXPECT_EQ(h("IMAGE_FRAME_1_1"), h("IMAGE_FRAME_1_2"));
    EXPECT_EQ(h("IMAGE_FRAME_1_1"), h("IMAGE_FRAME_1_3"));
    EXPECT_EQ(h("IMAGE_FRAME_3_1"), h("IMAGE_FRAME_3_2"));
    EXPECT_EQ(w("IMAGE_FRAME_1_1"), w("IMAGE_FRAME_2_1"));
    EXPECT_EQ(w("IMAGE_FRAME_1_3"), w("IMAGE_FRAME_2_2"));
    EXPECT_EQ(h("IMAGE_FRAME_2_1"), h("IMAGE_FRAME_2_2"));
    EXPECT_EQ(w("IMAGE_SMALL_FRAME_1_1"), w("IMAGE_SMALL_FRAME_3_1"));
    EXPECT_EQ(h("IMAGE_FRAME_BUTTON_LEFT"), h("IMAGE_FRAME_BUTTON_MIDDLE"));
    EXPECT_EQ(h("IMAGE_FRAME_BUTTON_RIGHT"), h("IMAGE_FRAME_BUTTON_MIDDLE"));
    // The idle small button's dim strip sits at (45, 57) inside it.
    EXPECT_LE(45 + w("IMAGE_SMALLBUTTON_DIM"), w("IMAGE_SMALLBUTTON_NORMAL"));
    EXPECT_LE(57 + h("IMAGE_SMALLBUTTON_DIM"), h("IMAGE_SMALLBUTTON_NORMAL"));
    // The top bar's progress bar lies at (300, 12) and its glow at (290, 3) around it.
    EXPECT_LE(290 + w("IMAGE_GUI_PROGRESS_BAR_GLOW"), 800);
    EXPECT_GE(w("IMAGE_GUI_PROGRESS_BAR_GLOW"), w("IMAGE_GUI_PROGRESS_BAR") + 10);
}

/// A frame drawn onto a clear picture of the given size, for its joins.
class FramePicture {
public:
    FramePicture(Talvo::TalvoAppBase* app, int width, int height) : mImage(app)
    {
        mImage.Create(width, height);
        std::fill_n(mImage.GetBits(), width * height, 0u);
    }
    uint32_t At(int x, int y) { return mImage.GetBits()[y * mImage.GetWidth() + x]; }
    bool     Solid(int x, int y) { return At(x, y) >> 24 == 255; }
    bool     Clear(int x, int y) { return At(x, y) >> 24 == 0; }

    /// The pixels of column x from row y0 up to y1, or of row y from x0 up to x1.
    std::vector<uint32_t> Column(int x, int y0, int y1)
    {
        std::vector<uint32_t> out;
        for (int y = y0; y < y1; ++y)
            out.push_back(At(x, y));
        return out;
    }
    std::vector<uint32_t> Row(int y, int x0, int x1)
    {
        std::vector<uint32_t> out;
        for (int x = x0; x < x1; ++x)
            out.push_back(At(x, y));
        return out;
    }

    Talvo::MemoryImage mImage;
};

TEST_F(DataFolderTest, FrameTilesMeetWhereTheirLayoutsDrawThem)
{
    ASSERT_NO_FATAL_FAILURE(Load("Init"));
    const std::pair<Talvo::Image**, const char*> handles[] = {
        {&Talvo::IMAGE_SMALL_FRAME_1_1, "IMAGE_SMALL_FRAME_1_1"}, {&Talvo::IMAGE_SMALL_FRAME_1_2, "IMAGE_SMALL_FRAME_1_2"},
        {&Talvo::IMAGE_SMALL_FRAME_1_3, "IMAGE_SMALL_FRAME_1_3"}, {&Talvo::IMAGE_SMALL_FRAME_2_1, "IMAGE_SMALL_FRAME_2_1"},
        {&Talvo::IMAGE_SMALL_FRAME_3_1, "IMAGE_SMALL_FRAME_3_1"}, {&Talvo::IMAGE_SMALL_FRAME_3_3, "IMAGE_SMALL_FRAME_3_3"},
        {&Talvo::IMAGE_FRAME_1_1, "IMAGE_FRAME_1_1"},             {&Talvo::IMAGE_FRAME_1_2, "IMAGE_FRAME_1_2"},
        {&Talvo::IMAGE_FRAME_1_3, "IMAGE_FRAME_1_3"},             {&Talvo::IMAGE_FRAME_2_1, "IMAGE_FRAME_2_1"},
        {&Talvo::IMAGE_FRAME_2_2, "IMAGE_FRAME_2_2"},             {&Talvo::IMAGE_FRAME_3_1, "IMAGE_FRAME_3_1"},
        {&Talvo::IMAGE_FRAME_3_2, "IMAGE_FRAME_3_2"},             {&Talvo::IMAGE_FRAME_3_3, "IMAGE_FRAME_3_3"},
        {&Talvo::IMAGE_FRAME_BCG, "IMAGE_FRAME_BCG"},
    };
    for (const auto& [handle, id] : handles)
        *handle = ImageOf(id);
    struct Unbind {
        const std::pair<Talvo::Image**, const char*>* begin;
        const std::pair<Talvo::Image**, const char*>* end;
        ~Unbind()
        {
            for (auto* h = begin; h != end; ++h)
                *h->first = nullptr;
        }
    } unbind{std::begin(handles), std::end(handles)};
    const auto w = [](Talvo::Image* image) { return image->GetWidth(); };
    const auto h = [](Talvo::Image* image) { return image->GetHeight(); };

    // The small frame round the name box (16 x 3 tiles) and round the map
    // preview (15 edge tiles across, 10 down, about its picture, which is
    // 219 tall and drawn 322 wide). Its widget starts 10 pixels in from the
    // frame's corner.
    for (const auto& [cols, rows] : {std::pair{16, 3}, std::pair{17, 12}}) {
        SCOPED_TRACE(std::to_string(cols) + " x " + std::to_string(rows));
        const int right = w(Talvo::IMAGE_SMALL_FRAME_1_1) + (cols - 2) * w(Talvo::IMAGE_SMALL_FRAME_1_2);
        const int bottom = h(Talvo::IMAGE_SMALL_FRAME_1_1) + (rows - 2) * h(Talvo::IMAGE_SMALL_FRAME_2_1);
        const int width = right + w(Talvo::IMAGE_SMALL_FRAME_1_3);
        const int height = bottom + h(Talvo::IMAGE_SMALL_FRAME_3_1);
        if (cols == 17) {
            EXPECT_EQ(width - 20, 322);
            EXPECT_EQ(height - 20, 219);
        }
        // Drawn 10 in, as the widgets draw it (the left edge lies at -1).
        FramePicture frame(&mApp, width + 20, height + 20);
        Talvo::Graphics g(&frame.mImage);
        g.Translate(10, 10);
        Talvo::DrawSmallFrame(&g, cols, rows);
        // Away from the corners' bosses every column of the top and bottom
        // bands and every row of the side bands is the same, corner tiles
        // and edge tiles alike: no step, no gap where they meet.
        const int x0 = 10 + 15, x1 = 10 + right + 6, y0 = 10 + 15, y1 = 10 + bottom + 2;
        const std::vector<uint32_t> top = frame.Column(x0, 0, 10 + 10), low = frame.Column(x0, 10 + bottom, height + 20);
        const std::vector<uint32_t> left = frame.Row(y0, 0, 10 + 10), side = frame.Row(y0, 10 + right, width + 20);
        for (int x = x0; x < x1; ++x) {
            ASSERT_EQ(frame.Column(x, 0, 10 + 10), top) << "top, x " << x - 10;
            ASSERT_EQ(frame.Column(x, 10 + bottom, height + 20), low) << "bottom, x " << x - 10;
        }
        for (int y = y0; y < y1; ++y) {
            ASSERT_EQ(frame.Row(y, 0, 10 + 10), left) << "left, y " << y - 10;
            ASSERT_EQ(frame.Row(y, 10 + right, width + 20), side) << "right, y " << y - 10;
        }
        // The bands close round the widget, which they leave uncovered.
        const int mx = 10 + width / 2, my = 10 + height / 2;
        EXPECT_TRUE(frame.Solid(mx, 10 + 9) && frame.Clear(mx, 10 + 10));
        EXPECT_TRUE(frame.Clear(mx, 10 + height - 11) && frame.Solid(mx, 10 + height - 10));
        EXPECT_TRUE(frame.Solid(10 + 9, my) && frame.Clear(10 + 10, my));
        EXPECT_TRUE(frame.Clear(10 + width - 11, my) && frame.Solid(10 + width - 10, my));
    }

    // The dialog box's frame: its edges lie a few pixels in from its corners
    // (the layout's small offsets), so the outer 20 pixels, where no
    // background lies under the bands, are the same along each side.
    MenuBox box(6, 4, false, "", "");
    FramePicture frame(&mApp, box.mWidth, box.mHeight);
    Talvo::Graphics g(&frame.mImage);
    box.DrawMenuBox(&g);
    const int x0 = 45, x1 = box.mWidth - 45, y0 = 45, y1 = box.mHeight - 45;
    const std::vector<uint32_t> top = frame.Column(x0, 0, 20), low = frame.Column(x0, box.mHeight - 20, box.mHeight);
    const std::vector<uint32_t> left = frame.Row(y0, 0, 20), side = frame.Row(y0, box.mWidth - 20, box.mWidth);
    EXPECT_TRUE(frame.Solid(x0, 10) && frame.Solid(10, y0) && frame.Solid(x0, box.mHeight - 10) &&
                frame.Solid(box.mWidth - 10, y0));
    for (int x = x0; x < x1; ++x) {
        ASSERT_EQ(frame.Column(x, 0, 20), top) << "top, x " << x;
        ASSERT_EQ(frame.Column(x, box.mHeight - 20, box.mHeight), low) << "bottom, x " << x;
    }
    for (int y = y0; y < y1; ++y) {
        ASSERT_EQ(frame.Row(y, 0, 20), left) << "left, y " << y;
        ASSERT_EQ(frame.Row(y, box.mWidth - 20, box.mWidth), side) << "right, y " << y;
    }
}

TEST_F(DataFolderTest, StonesAreOpaqueRoundAndTheirColoursStayApart)
{
    ASSERT_NO_FATAL_FAILURE(Load("Game"));
    // Per colour, the mean of cel 0's opaque pixels. Two colours differ
    // clearly in lightness, or else strongly in hue, so that players who
    // tell hues apart badly still see them apart (the marks help besides).
    struct Mean {
        double r = 0, g = 0, b = 0;
        double Luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
    };
    std::vector<Mean> means;
    for (int colour = 0; colour < 6; ++colour) {
        Talvo::SharedImageRef ref = mManager->GetImageThrow(Talvo::GetStringIdById(58 + colour));
        Talvo::MemoryImage*   image = ref;
        const uint32_t*       bits = image->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits[0] >> 24, 0u) << "the cel's corner lies outside the stone";
        EXPECT_EQ(bits[16 * image->mWidth + 16] >> 24, 255u) << "the centre is solid";
        Mean m;
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t c = bits[y * image->mWidth + x];
                if ((c >> 24) != 255)
                    continue;
                m.r += (c >> 16) & 0xFF;
                m.g += (c >> 8) & 0xFF;
                m.b += c & 0xFF;
                ++n;
            }
        ASSERT_GT(n, 600) << "a round stone fills most of its cel";
        m.r /= n;
        m.g /= n;
        m.b /= n;
        means.push_back(m);
    }
    for (size_t a = 0; a < means.size(); ++a)
        for (size_t b = a + 1; b < means.size(); ++b) {
            const double distance = std::abs(means[a].r - means[b].r) + std::abs(means[a].g - means[b].g) +
                                    std::abs(means[a].b - means[b].b);
            EXPECT_TRUE(std::abs(means[a].Luma() - means[b].Luma()) > 25 || distance > 150)
                << "colours " << a << " and " << b << ": lightness " << means[a].Luma() << " and " << means[b].Luma()
                << ", distance " << distance;
        }
}

TEST_F(DataFolderTest, TheBonusObeliskIsPaleSoThatItsTintShowsItsColour)
{
    // The bonus round draws the obelisk's upper 78 % multiplied by the
    // colour of the stones that shatter it: a dark slab turns every colour
    // into near black and the player cannot tell which stones to shoot.
    ASSERT_NO_FATAL_FAILURE(Load("Game"));
    Talvo::SharedImageRef ref = mManager->GetImageThrow("IMAGE_MONOLIT");
    Talvo::MemoryImage*   image = ref;
    const uint32_t*       bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    double r = 0, g = 0, b = 0;
    int    n = 0;
    for (int y = 0; y < static_cast<int>(0.78 * image->mHeight); ++y)
        for (int x = 0; x < image->mWidth; ++x) {
            const uint32_t c = bits[y * image->mWidth + x];
            if ((c >> 24) != 255)
                continue;
            r += (c >> 16) & 0xFF;
            g += (c >> 8) & 0xFF;
            b += c & 0xFF;
            ++n;
        }
    ASSERT_GT(n, image->mWidth * image->mHeight / 3) << "a solid slab";
    r /= n;
    g /= n;
    b /= n;
    EXPECT_GT(0.299 * r + 0.587 * g + 0.114 * b, 180) << "pale enough to carry a tint";
    EXPECT_LT(std::max({r, g, b}) - std::min({r, g, b}), 20) << "grey, so the tint keeps its hue";
}

TEST_F(DataFolderTest, FontsLoadFromTheirDescriptorsAndMeasureText)
{
    ASSERT_NO_FATAL_FAILURE(Load("Init"));
    for (const char* id : {"FONT_DEFAULT", "FONT_STAT_CHAR", "FONT_STAT_NUM", "FONT_START_LEVEL", "FONT_BONUS_POINTS"}) {
        Talvo::Font* font = mManager->GetFontThrow(id);
        ASSERT_NE(font, nullptr) << id;
        EXPECT_GT(font->GetHeight(), 8) << id;
        EXPECT_GT(font->GetAscent(), 6) << id;
        EXPECT_GT(font->StringWidth(std::string("Level 12: 1,000 pts!")), 60) << id;
        EXPECT_GT(font->StringWidth(std::string("W")), font->StringWidth(std::string("i"))) << id;
        EXPECT_EQ(font->StringWidth(std::string("ab")), font->StringWidth(std::string("a")) + font->StringWidth(std::string("b")));
    }
    EXPECT_GT(mManager->GetFontThrow("FONT_START_LEVEL")->GetHeight(), mManager->GetFontThrow("FONT_DEFAULT")->GetHeight());
}

TEST_F(DataFolderTest, SoundsAreShortMonoWavesWithoutClicks)
{
    int checked = 0;
    for (const Row& row : mRows) {
        if (row.mKind != "sound")
            continue;
        const std::string name = mManager->mSounds[row.mStringId]->mPath;
        const std::string bytes = ReadBytes(fs::path(KRAVELLA_DATA_DIR) / (name + ".wav"));
        ASSERT_GT(bytes.size(), 44u) << name;
        ASSERT_EQ(bytes.substr(0, 4), "RIFF");
        ASSERT_EQ(bytes.substr(36, 4), "data");
        uint16_t format, channels, bits;
        uint32_t rate;
        std::memcpy(&format, bytes.data() + 20, 2);
        std::memcpy(&channels, bytes.data() + 22, 2);
        std::memcpy(&rate, bytes.data() + 24, 4);
        std::memcpy(&bits, bytes.data() + 34, 2);
        EXPECT_EQ(format, 1);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(rate, 22050u);
        EXPECT_EQ(bits, 16);
        const size_t count = (bytes.size() - 44) / 2;
        EXPECT_LT(count, 22050u * 3) << name << " is short";
        std::vector<int16_t> s(count);
        std::memcpy(s.data(), bytes.data() + 44, count * 2);
        int peak = 0;
        for (int16_t v : s)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_NEAR(peak, 26214, 40) << name << " is normalised to 0.8";
        EXPECT_LT(std::abs(s.front()), 200) << name << " starts softly";
        EXPECT_LT(std::abs(s.back()), 200) << name << " ends softly";
        ++checked;
    }
    EXPECT_EQ(checked, 58);
}

TEST_F(DataFolderTest, LogoListNamesImagesThatLoad)
{
    std::ifstream list(fs::path(KRAVELLA_DATA_DIR) / "splash" / "splash.txt");
    std::string line;
    int logos = 0;
    while (std::getline(list, line)) {
        if (line.empty())
            continue;
        ++logos;
        bool isNew = false;
        Talvo::SharedImageRef logo = mApp.GetSharedImage(line, "", &isNew);
        ASSERT_NE(static_cast<Talvo::Image*>(logo), nullptr) << line;
        EXPECT_EQ(static_cast<Talvo::Image*>(logo)->mWidth, 800);
    }
    EXPECT_GE(logos, 1);
}

TEST_F(DataFolderTest, GeneratorWritesTheSameBytesOnEveryRun)
{
    const std::string again = TalvoTest::MakeTempDir("datagen");
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + DATAGEN_PATH + "' '" +
                                KRAVELLA_RESOURCE_TABLE + "' '" + DEJAVU_FONT_DIR + "' '" + again + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::set<std::string> built, rebuilt;
    for (const auto& entry : fs::recursive_directory_iterator(KRAVELLA_DATA_DIR))
        if (entry.is_regular_file())
            built.insert(fs::relative(entry.path(), KRAVELLA_DATA_DIR).string());
    for (const auto& entry : fs::recursive_directory_iterator(again))
        if (entry.is_regular_file())
            rebuilt.insert(fs::relative(entry.path(), again).string());
    ASSERT_EQ(built, rebuilt);
    for (const std::string& file : built)
        EXPECT_TRUE(ReadBytes(fs::path(KRAVELLA_DATA_DIR) / file) == ReadBytes(fs::path(again) / file)) << file;
}

} // namespace
