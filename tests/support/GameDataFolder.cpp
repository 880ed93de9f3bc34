/*
 * Builds a small but complete game data folder on disk for start-up tests. The shared tile, logo,
 * font and sound files are written first, then a manifest in which every resource of a kind points
 * at the same file. Names and kinds come from the game's own resource table, so the manifest
 * follows that table, while the id ranges are fixed here. The first failed write ends the work
 * with a reason and leaves the earlier files in place.
 */
#include "tests/support/GameDataFolder.h"

#include "game/res/Res.h"
#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "tests/support/SoundFixtures.h"

#include <filesystem>
#include <fstream>

namespace TalvoTest {

namespace {

// The table's runs of the three groups the start-up loads.
struct GroupRun {
    const char* mName;
    int         mFirst;
    int         mLast;
};
// Both ends of a range are included, and ids 28 to 30 belong to no group here. GameGroupSize picks
// "Game" by its index 2, so the order of the entries matters.
constexpr GroupRun kGroups[] = {{"Init", 0, 25}, {"TitleScreen", 26, 27}, {"Game", 31, 380}};

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream stays failed after a failed open, so a missing folder is reported here as well.
    return static_cast<bool>(out);
}

bool WriteFlatPng(const std::string& path, int width, int height, uint32_t color)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits = new uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
    for (int i = 0; i < width * height; ++i)
        image.mBits[i] = color;
    return ImageLib::WritePNGImage(path, &image);
}

// Descriptors are UTF-16LE after a byte-order mark.
bool WriteDescriptor(const std::string& path, const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    // Each byte is widened with a zero high byte, which is correct UTF-16 for ASCII text such as
    // the descriptor below.
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return WriteBytes(path, bytes);
}

} // namespace

int GameGroupSize()
{
    // The last id counts too: 380 - 31 + 1 = 350.
    return kGroups[2].mLast - kGroups[2].mFirst + 1;
}

bool WriteGameDataFolder(const std::string& folder, const GameDataOptions& options, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Errors from making folders are not checked here; a folder that could not be made shows up
    // when a file is written into it.
    for (const char* sub : {"properties", "images", "fonts", "sounds", "splash", "Data"})
        fs::create_directories(fs::path(folder) / sub, ec);
    // Sets the reason and returns false in one step, so callers can return its result directly. It
    // writes through error, which must not be null.
    const auto fail = [&](const std::string& what) {
        *error = "could not write " + what;
        return false;
    };

    if (!WriteFlatPng(folder + "/images/tile.png", 8, 8, 0xFF806040u))
        return fail("the tile image");
    if (!WriteFlatPng(folder + "/splash/logo.png", 64, 32, 0xFFFFFFFFu))
        return fail("the logo");
    if (!WriteFlatPng(folder + "/fonts/glyphs.png", 16, 8, 0xFFFFFFFFu))
        return fail("the glyph sheet");
    // The two 8 × 8 cells, at x = 0 and x = 8, exactly cover the 16 × 8 glyph sheet written above,
    // so a change to either needs a change to the other.
    const std::string descriptor = "CreateLayer Main;\n"
                                   "LayerSetImage Main 'glyphs.png';\n"
                                   "LayerSetImageMap Main ('A', 'B') ((0, 0, 8, 8), (8, 0, 8, 8));\n"
                                   "LayerSetCharWidths Main ('A', 'B') (9, 9);\n"
                                   "LayerSetAscent Main 8;\n";
    if (!WriteDescriptor(folder + "/fonts/text.txt", descriptor))
        return fail("the font descriptor");
    if (!WriteBytes(folder + "/sounds/click.wav",
                    WavBuilder().Fmt(1, 1, 22050, 16).Chunk("data", SampleBytes(Tone(220, 1, 22050, 880.0))).Bytes()))
        return fail("the sound");

    std::string manifest = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n";
    bool broken = false;
    for (const GroupRun& group : kGroups) {
        manifest += "  <Resources id=\"" + std::string(group.mName) + "\">\n";
        for (int id = group.mFirst; id <= group.mLast; ++id) {
            const std::string name = Talvo::GetStringIdById(id);
            switch (Talvo::GetResourceKind(id)) {
            case Talvo::ResourceKind::Image: {
                // True only for the first image of "Game", since broken is set straight after it.
                // That entry names images\missing.png, which is never written, and all later
                // images use the tile again.
                const bool missing = options.mBreakGame && !broken && std::string(group.mName) == "Game";
                broken = broken || missing;
                manifest += "    <Image id=\"" + name + "\" path=\"images\\" + (missing ? "missing" : "tile") +
                            ".png\"/>\n";
                break;
            }
            case Talvo::ResourceKind::Sound:
                // The path has no extension, although the file on disk is click.wav.
                manifest += "    <Sound id=\"" + name + "\" path=\"sounds\\click\"/>\n";
                break;
            case Talvo::ResourceKind::Font:
                manifest += "    <Font id=\"" + name + "\" path=\"fonts\\text.txt\"/>\n";
                break;
            // An id without a kind adds no entry to the manifest.
            case Talvo::ResourceKind::None:
                break;
            }
        }
        manifest += "  </Resources>\n";
    }
    manifest += "</ResourceManifest>\n";
    if (!WriteBytes(folder + "/properties/resources.xml", manifest))
        return fail("the manifest");

    // An empty option means no file at all rather than an empty one, so a test can cover its
    // absence.
    if (!options.mLogoList.empty() && !WriteBytes(folder + "/splash/splash.txt", options.mLogoList))
        return fail("the logo list");
    if (!options.mBalanceParams.empty() && !WriteBytes(folder + "/Data/BalansParams.txt", options.mBalanceParams))
        return fail("the balance parameters");
    return true;
}

} // namespace TalvoTest
