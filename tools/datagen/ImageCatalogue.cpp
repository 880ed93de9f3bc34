/*
 * Turns an image resource id into the size, cel layout, file form and painter that make up its
 * picture. The first FindImageSpec call builds one static Catalogue, whose constructor runs the
 * Fill methods; these hand entries to Add, which stores them in a map keyed by id. Later calls
 * look the id up there and copy the entry out. Nothing is drawn while the map fills: a painter
 * runs when a caller invokes mPaint with a canvas and the spec. Painters that need a variant,
 * colour or stage number are wrapped in lambdas that carry it by value, because the loops that
 * supply it have ended by then.
 */
#include "tools/datagen/ImageCatalogue.h"

#include "tools/datagen/Creatures.h"
#include "tools/datagen/Effects.h"
#include "tools/datagen/Interface.h"
#include "tools/datagen/Scenery.h"
#include "tools/datagen/Stones.h"

#include <map>
#include <vector>

namespace DataGen {

namespace {

// Stones roll through the path's frame values 0..100 (one cel per value),
// 32 pixels square, turned about their centre when drawn.
constexpr int kStone = 32;
// Both ends of 0..100 count, so there are 101 cels and not 100. A rolling stone's sheet is 32 *
// 101 = 3232 pixels wide and 32 high, and CelWidth gets back to 32 by dividing by the same number.
constexpr int kRollCels = 101;

// The table is filled once in the constructor and has no public way to change afterwards, so a
// pointer handed out by Find stays good for as long as the object lives.
class Catalogue {
public:
    // Filling here means that Find cannot be called on a half-built table.
    Catalogue() { Fill(); }

    // Matches the id exactly, case included. The result points into the map and remains the
    // catalogue's property; null means that no entry was added under that id.
    const ImageSpec* Find(const std::string& id) const
    {
        const auto it = mSpecs.find(id);
        return it == mSpecs.end() ? nullptr : &it->second;
    }

private:
    // w and h measure the whole sheet, not one cel; cols says how many cels lie side by side in w.
    // Keep w a multiple of cols, since CelWidth divides integers: 640 / 16 gives 40, but 650 / 16
    // would also give 40 and leave ten columns unused. cols must not be 0. The row count is not a
    // parameter and stays at its default of 1.
    void Add(const std::string& id, int w, int h, int cols, Painter paint, bool jpeg = false,
             const std::string& extra = "")
    {
        ImageSpec spec;
        spec.mWidth = w;
        spec.mHeight = h;
        spec.mCols = cols;
        spec.mJpeg = jpeg;
        spec.mExtraAttributes = extra;
        // The painter came in by value, so moving it avoids a second copy of the function object
        // and of what its lambda captured.
        spec.mPaint = std::move(paint);
        // Adding an id twice is not an error: the later spec silently replaces the earlier one.
        // New entries therefore need an id that no other Fill method uses.
        mSpecs[id] = std::move(spec);
    }
    // Appends the plain decimal number, without padding or a separator. A stem that needs an
    // underscore brings its own: "IMAGE_LEVEL" with 7 gives IMAGE_LEVEL7, "IMAGE_MAP_DOT_" with 0
    // gives IMAGE_MAP_DOT_0.
    static std::string N(const std::string& stem, int n) { return stem + std::to_string(n); }

    void Fill();
    void FillInit();
    void FillGame();
    void FillScreens();
    void FillHouses();
    void FillLevels();

    std::map<std::string, ImageSpec> mSpecs;
};

// The groups do not depend on one another. Their order would matter only if two of them used the
// same id, where the last one wins.
void Catalogue::Fill()
{
    FillInit();
    FillGame();
    FillScreens();
    FillHouses();
    FillLevels();
}

void Catalogue::FillInit()
{
    Add("IMAGE_CURSOR_IDLE", 32, 32, 1, PaintCursorIdle);
    // The last argument picks the piece that PaintFrameButton cuts from one long plank: 0 left
    // end, 1 middle, 2 right end. The three share the height 40 because the plank's rounding and
    // grain are worked out from it; unequal heights would not join.
    Add("IMAGE_FRAME_BUTTON_LEFT", 24, 40, 1, [](Canvas& c, const ImageSpec& s) { PaintFrameButton(c, s, 0); });
    Add("IMAGE_FRAME_BUTTON_MIDDLE", 16, 40, 1, [](Canvas& c, const ImageSpec& s) { PaintFrameButton(c, s, 1); });
    Add("IMAGE_FRAME_BUTTON_RIGHT", 24, 40, 1, [](Canvas& c, const ImageSpec& s) { PaintFrameButton(c, s, 2); });
    // The big frame: corners 64 square, top and bottom edges 96 long, side
    // edges 110 tall. The hi-score frame (corners and six top edges, three
    // side edges) then holds the 680 × 400 table, its lower panel (corners
    // and two edges) the 308-pixel clip, and the bonus panel (a side edge
    // over a corner) its three rows 35 apart.
    const int rc[8][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 3}};
    // Eight tiles make the frame: four corners, top and bottom edges and two sides. The centre has
    // no tile of its own here.
    for (const auto& p : rc) {
        const int row = p[0];
        int col = p[1];
        // The middle row has just two tiles, so its second one is numbered 2 though it sits in the
        // third column. Left at 2, it would get the 96-pixel edge width, and PaintFrameTile, which
        // skips the horizontal band for row 2 and the vertical one for column 2, would draw no
        // band at all.
        if (row == 2 && col == 2)
            col = 3;  // the right edge
        // Uses the corrected column: tile 1_2 becomes 96 × 64, tiles 2_1 and 2_2 become 64 × 110
        // and the corners 64 × 64.
        const int w = col == 2 ? 96 : 64;
        const int h = row == 2 ? 110 : 64;
        // The id is built from the original pair, so the right edge is still looked up as
        // IMAGE_FRAME_2_2 while its painter is told column 3.
        Add("IMAGE_FRAME_" + std::to_string(p[0]) + "_" + std::to_string(p[1]), w, h, 1,
            [row, col](Canvas& c, const ImageSpec& s) { PaintFrameTile(c, s, row, col, false); });
    }
    const int small[6][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}, {3, 3}};
    // Six tiles are enough here, since the top edge is drawn again as the bottom one and the left
    // edge again as the right one; no 3_2 or 2_2 is registered.
    for (const auto& p : small) {
        const int row = p[0];
        const int col = p[1];
        // The frame's bands lie just outside its widget, which starts 10 in
        // from the frame's corners; 15 edge pieces across and 10 down frame
        // the map preview's picture, 219 tall and drawn 322 wide of its 332.
        const int w = col == 1 ? (row == 2 ? 11 : 24) : col == 2 ? 20 : 18;
        // The sizes come out as 1_1 24 × 16, 1_2 20 × 10, 1_3 18 × 16, 2_1 11 × 21, 3_1 24 × 13
        // and 3_3 18 × 13. They go with the offsets in PaintSmallFrameTile: the top edge is its
        // offset 2 plus a band of 8, the left edge its offset 3 plus 8. Change both places
        // together.
        const int h = row == 1 ? (col == 2 ? 10 : 16) : row == 2 ? 21 : 13;
        Add("IMAGE_SMALL_FRAME_" + std::to_string(row) + "_" + std::to_string(col), w, h, 1,
            [row, col](Canvas& c, const ImageSpec& s) { PaintFrameTile(c, s, row, col, true); });
    }
    Add("IMAGE_FRAME_BCG", 64, 64, 1, PaintFrameBcg);
    Add("IMAGE_FRAME_TITLE", 280, 72, 1, PaintFrameTitle);  // tall enough for two title lines
}

// Painters with no variant are passed by name; the others get a lambda that adds the extra
// argument, because a Painter takes just the canvas and the spec.
void Catalogue::FillGame()
{
    Add("IMAGE_LOADER_BAR", 400, 28, 1, PaintLoaderBar);
    // The trailing true selects JPEG. That format holds no transparency, so it suits pictures that
    // cover their whole canvas.
    Add("IMAGE_WELCOME", 800, 600, 1, PaintWelcome, true);
    // Two flags stand close together here: the one inside the lambda chooses the strategy version
    // of the screen, the one at the end chooses JPEG.
    Add("IMAGE_END_SCREEN_STRATEGY", 800, 600, 1, [](Canvas& c, const ImageSpec& s) { PaintEndScreen(c, s, true); }, true);
    Add("IMAGE_END_SCREEN", 800, 600, 1, [](Canvas& c, const ImageSpec& s) { PaintEndScreen(c, s, false); }, true);
    Add("IMAGE_END_SCREEN_BTN", 180, 48, 1, PaintEndScreenBtn);

    Add("IMAGE_SLIDER_TRACK", 200, 20, 1, PaintSliderTrack);
    Add("IMAGE_SLIDER_THUMB", 24, 28, 1, PaintSliderThumb);
    Add("IMAGE_CHECKBOX", 28, 28, 1, PaintCheckbox);
    Add("IMAGE_CHECKBOX_CHECKED", 28, 28, 1, PaintCheckboxChecked);
    Add("IMAGE_BUTTON_NORMAL", 512, 512, 1, PaintButtonNormal);
    Add("IMAGE_SMALLBUTTON_NORMAL", 160, 76, 1, PaintSmallButtonNormal);
    Add("IMAGE_SMALLBUTTON_DIM", 70, 14, 1, PaintSmallButtonDim);
    Add("IMAGE_ZEFISH", 200, 60, 1, PaintZefish);

    // The top bar: the base at (0, 0) holds the score, the progress bar at
    // (300, 12) and the caption; its lower lip is three pieces at y 33 (left
    // at 0, middle at 24, right at 755) that cast their shadow on the field.
    Add("IMAGE_GUI_INFOBAR_BASE", 800, 36, 1, PaintInfobarBase);
    Add("IMAGE_GUI_INFOBAR_LEFT", 24, 40, 1, PaintInfobarLeft);
    Add("IMAGE_GUI_INFOBAR_MIDDLE", 731, 40, 1, PaintInfobarMiddle);
    Add("IMAGE_GUI_INFOBAR_RIGHT", 45, 40, 1, PaintInfobarRight);
    Add("IMAGE_GUI_PROGRESS_BAR", 200, 16, 1, PaintProgressBar);
    Add("IMAGE_GUI_PROGRESS_BAR_GLOW", 220, 34, 1, PaintProgressBarGlow);
    Add("IMAGE_GUI_LOADING_HANDLE", 60, 40, 1, PaintLoadingHandle);
    Add("IMAGE_GUI_LOADING_BALL", 96, 96, 1, PaintLoadingBall);
    Add("IMAGE_GUI_LOADING_BALL_BLIK", 96, 96, 1, PaintLoadingBallBlik);
    Add("IMAGE_GUI_LOADING_BALL_TEXT", 96, 96, 1, PaintLoadingBallText);
    Add("IMAGE_GUI_LOADING_BALL_SHADOW", 110, 110, 1, PaintLoadingBallShadow);
    Add("IMAGE_BONUS_ARROW", 32, 32, 1, PaintBonusArrow);
    // The pusher: square cels turned about their centre, 16 frames.
    Add("IMAGE_SPYCHACZ", 40 * 16, 40, 16, PaintSpychacz);
    Add("IMAGE_SPYCHACZ_SHADOW", 40, 40, 1, PaintSpychaczShadow);

    // The spec's 101 columns tell the painter how many stones to lay side by side; the coloured,
    // bomb and crush sheets below share this layout.
    Add("IMAGE_BALL_MCOLOR", kStone * kRollCels, kStone, kRollCels, PaintBallMcolor);
    Add("IMAGE_HALO_BALL", 64, 64, 1, PaintHaloBall);
    Add("IMAGE_BALL_CRUSH1", kStone * kRollCels, kStone, kRollCels,
        [](Canvas& c, const ImageSpec& s) { PaintBallCrush(c, s, false); });
    Add("IMAGE_BALL_CRUSH2", kStone * kRollCels, kStone, kRollCels,
        [](Canvas& c, const ImageSpec& s) { PaintBallCrush(c, s, true); });
    Add("IMAGE_BALL_BOMB", kStone * kRollCels, kStone, kRollCels, PaintBallBomb);
    const char* colours[6] = {"BLUE", "RED", "GREEN", "YELLOW", "GREY", "VIOLET"};
    // i picks the name for the id and also travels to the painters as the colour number.
    // Reordering the names would tie an id to another colour number, so the array and the palette
    // order belong together.
    for (int i = 0; i < 6; ++i) {
        const std::string c = colours[i];
        Add("IMAGE_BALL_" + c, kStone * kRollCels, kStone, kRollCels,
            [i](Canvas& cv, const ImageSpec& s) { PaintBallColour(cv, s, i); });
        // The aim's arrows: 12 cels of 32 square.
        Add("IMAGE_ARROW_UP_" + c, 32 * 12, 32, 12, [i](Canvas& cv, const ImageSpec& s) { PaintArrowUp(cv, s, i, false); });
        Add("IMAGE_ARROW_UP_" + c + "_GLOW", 32 * 12, 32, 12,
            [i](Canvas& cv, const ImageSpec& s) { PaintArrowUp(cv, s, i, true); });
        Add("IMAGE_AIM_" + c, 32, 128, 1, [i](Canvas& cv, const ImageSpec& s) { PaintAim(cv, s, i, false); });
        Add("IMAGE_AIM_" + c + "_REC", 32, 128, 1, [i](Canvas& cv, const ImageSpec& s) { PaintAim(cv, s, i, true); });
    }
    // Image 64 is the shadow every stone casts, drawn whole.
    Add("IMAGE_BALL_BLACK", kStone, kStone, 1, PaintBallBlack);
    // The colour argument leaves the range 0..5 of the loop above: -1 is passed for the two white
    // aims and -2 for the multicoloured one, so it is not a plain array index in these calls.
    Add("IMAGE_AIM_WHITE", 32, 128, 1, [](Canvas& cv, const ImageSpec& s) { PaintAim(cv, s, -1, false); });
    Add("IMAGE_AIM_WHITE_REC", 32, 128, 1, [](Canvas& cv, const ImageSpec& s) { PaintAim(cv, s, -1, true); });
    Add("IMAGE_AIM_MULTI", 32, 128, 1, [](Canvas& cv, const ImageSpec& s) { PaintAim(cv, s, -2, false); });

    // Scenery pieces that level files place.
    Add("IMAGE_MUSHROOM_OLIVE", 64, 64, 1, PaintMushroomOlive);
    Add("IMAGE_LOG", 160, 56, 1, PaintLog);
    Add("IMAGE_WHEEL", 96, 96, 1, PaintWheel);
    Add("IMAGE_LIANA", 96, 200, 1, [](Canvas& c, const ImageSpec& s) { PaintLiana(c, s, false); });
    Add("IMAGE_LIANA_LEFT", 96, 200, 1, [](Canvas& c, const ImageSpec& s) { PaintLiana(c, s, true); });
    Add("IMAGE_BRIDGE1", 160, 80, 1, PaintBridge1);
    Add("IMAGE_FERN", 128, 96, 1, PaintFern);
    Add("IMAGE_CACTUS_BOTTOM", 64, 96, 1, PaintCactusBottom);
    Add("IMAGE_CACTUS_UP", 64, 64, 1, PaintCactusUp);
    // The suffix starts at 1 and the same number reaches the painter, so the leaves are counted
    // from 1 there too.
    for (int k = 1; k <= 3; ++k)
        Add(N("IMAGE_BIG_LEAF", k), 160, 128, 1, [k](Canvas& c, const ImageSpec& s) { PaintBigLeaf(c, s, k); });
    Add("IMAGE_BIG_LEAF_SHADOW", 160, 128, 1, PaintBigLeafShadow);
    Add("IMAGE_HEAD_STONE", 96, 112, 1, PaintHeadStone);
    Add("IMAGE_HOR_GATEBACK", 128, 96, 1, PaintHorGateBack);
    Add("IMAGE_HOR_GATEFRONT", 128, 96, 1, PaintHorGateFront);
    Add("IMAGE_HOR_GATEGLOW", 128, 96, 1, PaintHorGateGlow);
    Add("IMAGE_OBELISK2", 64, 160, 1, PaintObelisk2);
    Add("IMAGE_OBELISK", 64, 160, 1, PaintObelisk);
    Add("IMAGE_MONOLIT", 80, 120, 1, PaintMonolit);
    Add("IMAGE_RED_FLOWER", 48, 48, 1, PaintRedFlower);
    Add("IMAGE_JUNGLE_SHADOW", 256 * 4, 256, 4, PaintJungleShadow);
    Add("IMAGE_CLOUD_1", 256, 128, 1, PaintCloud1);

    // Particles: square cels drawn as quads of 32 at scale 1.
    for (int k = 1; k <= 5; ++k) {
        Add(N("IMAGE_PARTICLE_ROCK", k), 32, 32, 1, [k](Canvas& c, const ImageSpec& s) { PaintParticleRock(c, s, k, false); });
        Add(N("IMAGE_PARTICLE_STRIKE_ROCK", k), 32, 32, 1,
            [k](Canvas& c, const ImageSpec& s) { PaintParticleRock(c, s, k, true); });
        Add(N("IMAGE_PARTICLE_FIRE", k), 32, 32, 1, [k](Canvas& c, const ImageSpec& s) { PaintParticleFire(c, s, k); });
    }
    Add("IMAGE_PARTICLE_HOUSE", 32, 32, 1, PaintParticleHouse);
    Add("IMAGE_PARTICLE_FLASH1", 64, 64, 1, PaintParticleFlash1);
    Add("IMAGE_PARTICLE_FLASH1_CORE", 32, 32, 1, PaintParticleFlash1Core);
    Add("IMAGE_PARTICLE_FLASH2", 64, 64, 1, PaintParticleFlash2);
    Add("IMAGE_PARTICLE_STARDUST", 32 * 8, 32, 8, PaintParticleStardust);
    Add("IMAGE_PARTICLE_STARDUST_CORE", 32, 32, 1, PaintParticleStardustCore);
    Add("IMAGE_PARTICLE_GLARE", 32 * 4, 32, 4, PaintParticleGlare);
    Add("IMAGE_PARTICLE_NEW_SMOKE", 64, 64, 1, PaintParticleNewSmoke);
    Add("IMAGE_PARTICLE_SMOKE2", 64, 64, 1, PaintParticleSmoke2);
    Add("IMAGE_PARTICLE_JUNGLE_DUST", 32, 32, 1, PaintParticleJungleDust);
    Add("IMAGE_PARTICLE_FIREBALL_SPARK", 32, 32, 1, PaintParticleFireballSpark);
    Add("IMAGE_PARTICLE_RING_FIRE", 64, 64, 1, PaintParticleRingFire);
    Add("IMAGE_PARTICLE_SPEAR_TAIL", 64, 64, 1, PaintParticleSpearTail);
    Add("IMAGE_MAP_FLARE", 128, 128, 1, PaintMapFlare);
    Add("IMAGE_END_SCREEN_SPARK", 32, 32, 1, PaintEndScreenSpark);

    // The launcher: 113 wide (the rope starts at its right edge), the held
    // stone's centre at (58, 26), the rope hung at y 46.
    Add("IMAGE_DINO_SHADOW", 113, 80, 1, PaintDinoShadow);
    Add("IMAGE_DINO_ROPE", 50, 12, 1, PaintDinoRope);
    for (int k = 0; k <= 9; ++k)
        Add(N("IMAGE_DINO_SUN", k), 144, 60, 1, [k](Canvas& c, const ImageSpec& s) { PaintDinoSun(c, s, k); });
    // The beam without a number is variant 0; the loop below adds 1 to 3 under numbered ids.
    Add("IMAGE_PARTICLE_SUN_BEAM", 64, 256, 1, [](Canvas& c, const ImageSpec& s) { PaintParticleSunBeam(c, s, 0); });
    for (int k = 1; k <= 3; ++k) {
        Add(N("IMAGE_PARTICLE_SUN_BEAM", k), 64, 256, 1, [k](Canvas& c, const ImageSpec& s) { PaintParticleSunBeam(c, s, k); });
        Add(N("IMAGE_PARTICLE_DUST", k), 32, 32, 1, [k](Canvas& c, const ImageSpec& s) { PaintParticleDust(c, s, k); });
    }

    // Powerups: icons in a 40-pixel frame; the lightning is 7 cels of
    // 60 × 480 (the aim draws cels 4 and 6 of it), progress 10 cels.
    // Each icon is drawn at its own corner offset and the frame is centred
    // 19 pixels in (23 for the pteranodon): icons of 30 to 46 pixels.
    struct Icon {
        const char* name;
        int         size;
        int         cols;
    };
    // A row's position is the kind number given to PaintPowerupIcon, and PaintTutorial in
    // Interface.cpp refers to the same numbers in its own table. Insert or move a row and both
    // that table and the painter must follow. The sheet's width is size times cols: FIREBALL is 38
    // * 8 = 304 wide, the others a single cel.
    const Icon icons[] = {{"FIREBALL", 38, 8}, {"STOP", 36, 1},  {"MULTICOLOR", 40, 1}, {"CRUSH_BALL", 38, 1},
                          {"SPEAR", 30, 1},    {"CLOUD", 30, 1}, {"STRIKE", 38, 1},     {"PTERO", 46, 1}};
    // The 8 is the length of the table above, written by hand; a new row needs it raised.
    for (int k = 0; k < 8; ++k) {
        const int kind = k;
        Add(std::string("IMAGE_POWERUP_") + icons[k].name, icons[k].size * icons[k].cols, icons[k].size, icons[k].cols,
            [kind](Canvas& c, const ImageSpec& s) { PaintPowerupIcon(c, s, kind); });
    }
    Add("IMAGE_POWERUP_SPEAR_CART", 32, 32, 1, PaintPowerupSpearCart);
    Add("IMAGE_POWERUP_PROGRESS", 30 * 10, 30, 10, PaintPowerupProgress);
    Add("IMAGE_POWERUP_LIGHTNING", 60 * 7, 480, 7, PaintPowerupLightning);
    Add("IMAGE_POWERUP_LIGHTNING_FLASH", 64 * 4, 64, 4, PaintPowerupLightningFlash);
    Add("IMAGE_POWERUP_PAINT_CLOUD_CART", 32, 32, 1, PaintPowerupPaintCloudCart);
    Add("IMAGE_POWERUP_LIGHTNING_GRAD", 64, 64, 1, PaintPowerupLightningGrad);
    Add("IMAGE_POWERUP_FRAME", 48, 48, 1, PaintPowerupFrame);
    Add("IMAGE_POWERUP_GLARE", 64, 64, 1, PaintPowerupGlare);
    Add("IMAGE_POWERUP_GLOW", 32, 32, 1, PaintPowerupGlow);
    Add("IMAGE_POWERUP_STRIKE_FLASH", 64, 64, 1, PaintPowerupStrikeFlash);
    Add("IMAGE_POWERUP_STRIKE_CLOUD", 128, 64, 1, PaintPowerupStrikeCloud);
    Add("IMAGE_POWERUP_PAINT_CLOUD", 64, 64, 1, PaintPowerupPaintCloud);
    Add("IMAGE_POWERUP_SHOWER_BULLET", 32, 64, 1, PaintPowerupShowerBullet);
    Add("IMAGE_POWERAIM_SPEAR", 24, 64, 1, PaintPoweraimSpear);
    Add("IMAGE_POWERAIM_FIREBALL", 24, 24, 1, PaintPoweraimFireball);
    Add("IMAGE_POWERAIM_COLORCLOUD", 128, 128, 1, PaintPoweraimColorcloud);

    Add("IMAGE_MACHINE", 113, 80, 1, PaintMachine);
    Add("IMAGE_DINO_HEAD_OPEN", 113, 80, 1, [](Canvas& c, const ImageSpec& s) { PaintDinoHead(c, s, 0.0, true); });
    Add("IMAGE_DINO_HEAD_CLOSE", 113, 80, 1, [](Canvas& c, const ImageSpec& s) { PaintDinoHead(c, s, 0.0, false); });
    for (int k = 0; k <= 7; ++k) {
        // Goes down and comes up again: k from 0 to 7 gives 0, 1/3, 2/3, 1, 1, 2/3, 1/3, 0. The
        // double divisor keeps the thirds from being cut to 0.
        const double crouch = (k < 4 ? k : 7 - k) / 3.0;
        // The head and the machine of one frame number share this crouch value, so the two
        // pictures match when drawn together.
        Add(N("IMAGE_DINO_HEAD_CROUCH", k), 113, 80, 1,
            [crouch](Canvas& c, const ImageSpec& s) { PaintDinoHead(c, s, crouch, false); });
        Add(N("IMAGE_DINO_MACHINE_CROUCH", k), 113, 80, 1,
            [crouch](Canvas& c, const ImageSpec& s) { PaintDinoMachineCrouch(c, s, crouch); });
    }
    for (int k = 0; k <= 13; ++k)
        Add(N("IMAGE_DINO_MACHINE_MOVE", k), 113, 80, 1, [k](Canvas& c, const ImageSpec& s) { PaintDinoMachineMove(c, s, k); });

    Add("IMAGE_PLATFORM_JUNGLE", 200, 64, 1, PaintPlatformJungle);
    // Gems are caught around (29, 29) of their corner: a 58-pixel image, the
    // stone in its middle inside its own sparkle.
    for (int k = 0; k < 4; ++k)
        Add(k == 0 ? "IMAGE_DIAMOND" : N("IMAGE_DIAMOND", k), 58, 58, 1,
            [k](Canvas& c, const ImageSpec& s) { PaintDiamond(c, s, k); });
    Add("IMAGE_BALL_GLOW", 40, 40, 1, PaintBallGlow);
    Add("IMAGE_BLIK", 32, 32, 1, PaintBlik);
    // The pteranodon: 17 wing cels; its shadow shares the layout.
    Add("IMAGE_PTERONODON", 128 * 17, 128, 17, [](Canvas& c, const ImageSpec& s) { PaintPteronodon(c, s, false); });
    Add("IMAGE_PTERONODON_SHADOW", 128 * 17, 128, 17, [](Canvas& c, const ImageSpec& s) { PaintPteronodon(c, s, true); });
    // The skull: a lower jaw and six upper frames opening the mouth; eyes
    // at (7 + ex, 26 + ey) for the level's offsets.
    Add("IMAGE_DOOMSKULL_BOTTOM", 120, 112, 1, PaintDoomskullBottom);
    for (int k = 0; k <= 5; ++k)
        Add(N("IMAGE_DOOMSKULL_UP_", k), 120, 112, 1, [k](Canvas& c, const ImageSpec& s) { PaintDoomskullUp(c, s, k); });
    Add("IMAGE_ROCK_BIG", 96, 80, 1, [](Canvas& c, const ImageSpec& s) { PaintRock(c, s, true); });
    Add("IMAGE_ROCK_SMALL", 56, 48, 1, [](Canvas& c, const ImageSpec& s) { PaintRock(c, s, false); });
    Add("IMAGE_SLAB1", 128, 64, 1, PaintSlab1);
    Add("IMAGE_DINO_EGGS", 96, 64, 1, PaintDinoEggs);
    Add("IMAGE_DINO_FOOT", 80, 64, 1, PaintDinoFoot);
    Add("IMAGE_DINO_SKELETON", 200, 120, 1, PaintDinoSkeleton);

    // Number 3 is left out, so thirteen atoms are registered and a search for IMAGE_ATOM3 finds
    // nothing.
    for (int k = 1; k <= 14; ++k)
        if (k != 3)
            Add(N("IMAGE_ATOM", k), 32, 32, 1, [k](Canvas& c, const ImageSpec& s) { PaintAtom(c, s, k); });
    for (int k = 1; k <= 7; ++k)
        Add(N("IMAGE_BEAM", k), 32, 128, 1, [k](Canvas& c, const ImageSpec& s) { PaintBeam(c, s, k); });
    for (int k = 1; k <= 14; ++k)
        Add(N("IMAGE_SPRITE", k), 48, 48, 1, [k](Canvas& c, const ImageSpec& s) { PaintSprite(c, s, k); });

    // Trophies: eight kinds in three grades (A bronze, B silver, C gold).
    const char* trophies[] = {"CUP", "BAG", "GODESS", "WEAPON", "STONE", "PRIDE", "INVENTION", "DOODAD"};
    // Eight kinds times three grades give 24 images. t and g also go to PaintTrophy, which chooses
    // the shape by the one and the metal by the other.
    for (int t = 0; t < 8; ++t)
        for (int g = 0; g < 3; ++g) {
            // For t 0 and g 2 this gives IMAGE_CUP_C. The cast is needed because 'A' + g is an
            // int, which cannot be appended to a string.
            const std::string id = std::string("IMAGE_") + trophies[t] + "_" + static_cast<char>('A' + g);
            Add(id, 96, 96, 1, [t, g](Canvas& c, const ImageSpec& s) { PaintTrophy(c, s, t, g); });
        }
    Add("IMAGE_LEVEL_LOCK", 40, 48, 1, PaintLevelLock);
    Add("IMAGE_WZIEW", 32, 32, 1, PaintWziew);
    Add("IMAGE_GRAD_UP", 20, 40, 1, [](Canvas& c, const ImageSpec& s) { PaintGrad(c, s, true); });
    Add("IMAGE_GRAD_DOWN", 20, 40, 1, [](Canvas& c, const ImageSpec& s) { PaintGrad(c, s, false); });
    Add("IMAGE_TROPHY_STAND", 140, 60, 1, PaintTrophyStand);
    Add("IMAGE_STATS_WINDOW", 520, 400, 1, PaintStatsWindow);
    Add("IMAGE_MAIN_MENU", 800, 600, 1, PaintMainMenu, true);
    Add("IMAGE_STAT_EYE_RIGHT", 32, 24, 1, [](Canvas& c, const ImageSpec& s) { PaintStatEye(c, s, true); });
    Add("IMAGE_STAT_EYE_LEFT", 32, 24, 1, [](Canvas& c, const ImageSpec& s) { PaintStatEye(c, s, false); });
    Add("IMAGE_MAP", 800, 600, 1, PaintMap, true);
    // PaintMapDot uses k as an index into the land palettes, so the range is that of the five
    // lands, 0 to 4.
    for (int k = 0; k <= 4; ++k) {
        Add(N("IMAGE_MAP_DOT_", k), 20, 20, 1, [k](Canvas& c, const ImageSpec& s) { PaintMapDot(c, s, k, false); });
        Add(N("IMAGE_MAP_BONUS_DOT_", k), 20, 20, 1, [k](Canvas& c, const ImageSpec& s) { PaintMapDot(c, s, k, true); });
    }
    Add("IMAGE_MAP_HOUSE_ICON", 48, 48, 1, PaintMapHouseIcon);
    Add("IMAGE_MAP_CHECK", 24, 24, 1, PaintMapCheck);
    Add("IMAGE_MAP_BAR", 800, 48, 1, PaintMapBar);
}

void Catalogue::FillScreens()
{
    // Turned upright in the bonus panel, stacked at steps of its width.
    Add("IMAGE_BAR", 35, 8, 1, PaintBar);
    Add("IMAGE_STONE_BACK", 800, 600, 1, PaintStoneBack, true);
    Add("IMAGE_UPPER_FRAME_LEFT", 64, 64, 1, [](Canvas& c, const ImageSpec& s) { PaintUpperFrame(c, s, 0); });
    Add("IMAGE_UPPER_FRAME_MIDDLE", 48, 64, 1, [](Canvas& c, const ImageSpec& s) { PaintUpperFrame(c, s, 1); });
    Add("IMAGE_UPPER_FRAME_RIGHT", 64, 64, 1, [](Canvas& c, const ImageSpec& s) { PaintUpperFrame(c, s, 2); });
    // Counted from 1: PaintPnacze looks k up in a table of hanging positions whose slot 0 is a
    // filler.
    for (int k = 1; k <= 4; ++k)
        Add(N("IMAGE_PNACZE_", k), 80, 160, 1, [k](Canvas& c, const ImageSpec& s) { PaintPnacze(c, s, k); });
    Add("IMAGE_FRAME_BAR", 50, 6, 1, PaintFrameBar);
    // The order matters beyond the ids: PaintTutorial turns the position k into an icon through a
    // table laid out in this same order.
    const char* tutorials[] = {"BOOST", "COLOR", "FIREBALL", "LIGHTINING", "METEOR", "MULTICOLOR", "PTERANODON", "SPEAR", "STOP"};
    for (int k = 0; k < 9; ++k)
        Add(std::string("IMAGE_TUTORIAL_") + tutorials[k], 320, 200, 1,
            [k](Canvas& c, const ImageSpec& s) { PaintTutorial(c, s, k); });
}

void Catalogue::FillHouses()
{
    for (int land = 0; land < 5; ++land)
        Add(N("IMAGE_HOUSE_", land), 400, 320, 1, [land](Canvas& c, const ImageSpec& s) { PaintHouse(c, s, land); });
    // Upgrades: each a piece laid over its land's house; numbered pieces of
    // one upgrade are its stages.
    struct Run {
        // Ends in an underscore when numbers follow, since N adds none; a single picture's stem is
        // already the full id.
        const char* stem;
        int         land;
        int         upgrade;
        int         first, last;  // 0, 0: a single picture without a number
        // One number inside the run that has no picture; 0 leaves nothing out because the runs
        // count from 1. The sixth jungle upgrade runs 1 to 18 without 16 and so yields 17
        // pictures.
        int         skip;
    };
    const Run runs[] = {
        {"IMAGE_JUNGLE_HOUSE_UPG1_", 0, 1, 1, 2, 0},  {"IMAGE_JUNGLE_HOUSE_UPG2_", 0, 2, 1, 18, 0},
        {"IMAGE_JUNGLE_HOUSE_UPG3", 0, 3, 0, 0, 0},   {"IMAGE_JUNGLE_HOUSE_UPG4", 0, 4, 0, 0, 0},
        {"IMAGE_JUNGLE_HOUSE_UPG5_", 0, 5, 1, 2, 0},  {"IMAGE_JUNGLE_HOUSE_UPG6_", 0, 6, 1, 18, 16},
        {"IMAGE_DESERT_HOUSE_UPG1_", 1, 1, 1, 8, 0},  {"IMAGE_DESERT_HOUSE_UPG2", 1, 2, 0, 0, 0},
        {"IMAGE_DESERT_HOUSE_UPG3", 1, 3, 0, 0, 0},   {"IMAGE_DESERT_HOUSE_UPG4_", 1, 4, 1, 2, 0},
        {"IMAGE_DESERT_HOUSE_UPG5", 1, 5, 0, 0, 0},   {"IMAGE_DESERT_HOUSE_UPG6", 1, 6, 0, 0, 0},
        {"IMAGE_ICE_HOUSE_UPG1_", 2, 1, 1, 2, 0},     {"IMAGE_ICE_HOUSE_UPG2", 2, 2, 0, 0, 0},
        {"IMAGE_ICE_HOUSE_UPG3", 2, 3, 0, 0, 0},      {"IMAGE_ICE_HOUSE_UPG4", 2, 4, 0, 0, 0},
        {"IMAGE_ICE_HOUSE_UPG5", 2, 5, 0, 0, 0},      {"IMAGE_ICE_HOUSE_UPG6", 2, 6, 0, 0, 0},
        {"IMAGE_SWAMP_HOUSE_UPG1", 3, 1, 0, 0, 0},    {"IMAGE_SWAMP_HOUSE_UPG2", 3, 2, 0, 0, 0},
        {"IMAGE_SWAMP_HOUSE_UPG3", 3, 3, 0, 0, 0},    {"IMAGE_SWAMP_HOUSE_UPG4", 3, 4, 0, 0, 0},
        {"IMAGE_SWAMP_HOUSE_UPG5", 3, 5, 0, 0, 0},    {"IMAGE_SWAMP_HOUSE_UPG6_", 3, 6, 1, 4, 0},
        {"IMAGE_VOLCANO_HOUSE_UPG1", 4, 1, 0, 0, 0},  {"IMAGE_VOLCANO_HOUSE_UPG2", 4, 2, 0, 0, 0},
        {"IMAGE_VOLCANO_HOUSE_UPG3_", 4, 3, 1, 2, 0}, {"IMAGE_VOLCANO_HOUSE_UPG4", 4, 4, 0, 0, 0},
        {"IMAGE_VOLCANO_HOUSE_UPG5_", 4, 5, 1, 2, 0}, {"IMAGE_VOLCANO_HOUSE_UPG6", 4, 6, 0, 0, 0},
    };
    for (const Run& r : runs) {
        if (r.first == 0) {
            // A single picture passes piece 0, which no numbered stage uses. r is captured by
            // value: it refers to an element of a local array that is gone when the painter runs,
            // whereas the copy's stem points at a string literal, which lives on.
            Add(r.stem, 96, 96, 1, [r](Canvas& c, const ImageSpec& s) { PaintHouseUpgrade(c, s, r.land, r.upgrade, 0); });
            continue;
        }
        for (int k = r.first; k <= r.last; ++k) {
            if (k == r.skip)
                continue;
            const int piece = k;
            Add(N(r.stem, k), 96, 96, 1,
                [r, piece](Canvas& c, const ImageSpec& s) { PaintHouseUpgrade(c, s, r.land, r.upgrade, piece); });
        }
    }
}

void Catalogue::FillLevels()
{
    // Levels 1-15 jungle, 16-30 desert, 31-45 glacier, 46-60 swamp, 61-75 volcano.
    for (int level = 1; level <= 75; ++level)
        Add(N("IMAGE_LEVEL", level), 800, 530, 1, [level](Canvas& c, const ImageSpec& s) { PaintLevel(c, s, level); },
            true);
    for (int k = 1; k <= 5; ++k)
        Add(N("IMAGE_BONUS_MAP", k), 800, 530, 1, [k](Canvas& c, const ImageSpec& s) { PaintBonusMap(c, s, k); }, true);
    // Covers lie over the track where it passes under scenery; each takes
    // the colours of the land of the level whose group holds it.
    struct Cover {
        std::string id;
        int         level;
    };
    // These four have ids outside the IMAGE_COV numbering and so carry their levels directly.
    std::vector<Cover> covers = {{"IMAGE_JUN14COV1", 3}, {"IMAGE_JUN11COV1", 11}, {"IMAGE_JUN11COV2", 11}, {"IMAGE_JUN11COV3", 11}};
    // Slot 0 is a filler so that the cover's number serves as the index: cover 1 belongs to level
    // 24, cover 55 to level 75. The loop below must stop at 55, the last slot.
    const int coverLevels[56] = {0,  24, 24, 28, 30, 30, 39, 39, 39, 39, 39, 40, 44, 44, 48, 51, 51, 51, 52,
                                 53, 53, 53, 53, 53, 53, 54, 54, 54, 54, 55, 55, 55, 56, 56, 56, 56, 60, 60,
                                 60, 63, 63, 63, 65, 65, 66, 68, 68, 68, 68, 68, 68, 69, 69, 69, 71, 75};
    for (int k = 1; k <= 55; ++k)
        covers.push_back({N("IMAGE_COV", k), coverLevels[k]});
    int index = 0;
    for (const Cover& cv : covers) {
        const int level = cv.level;
        // The seed is the cover's place in the list, from 1 to 59; IMAGE_COV1 comes fifth and gets
        // 5. A cover inserted in the middle shifts the seeds of those after it, so append new ones
        // at the end.
        const int seed = ++index;
        Add(cv.id, 128, 128, 1, [level, seed](Canvas& c, const ImageSpec& s) { PaintCover(c, s, level, seed); });
    }
}

} // namespace

bool FindImageSpec(const std::string& stringId, ImageSpec* spec)
{
    // Built on the first call and kept until the program ends; the language guarantees that this
    // happens once even if threads call at the same time.
    static const Catalogue catalogue;
    const ImageSpec* found = catalogue.Find(stringId);
    // On failure *spec keeps whatever the caller had in it, so the return value has to be checked
    // before the spec is used. On success the caller gets its own copy, painter included.
    if (found == nullptr)
        return false;
    *spec = *found;
    return true;
}

} // namespace DataGen
