// The menus' decoration files with the main menu's demo path, and the
// particle-system files of the skull smoke, the full bar and the
// transitions' stone smoke.

#include "tools/datagen/LevelDesign.h"
#include "tools/datagen/TuningFiles.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace DataGen {

namespace {

bool WriteBytes(const std::filesystem::path& file, const std::string& bytes, std::string* error)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        *error = file.string() + ": not written";
        return false;
    }
    return true;
}

// Both decoration files are read with the level files' reader, so they also
// carry the lines that make a loadable level: a stone colour and one chain.
const char kMainMenu[] =
    "// Main menu: the demo chain's path along the temple steps, and the decoration\n"
    "Path=mainmenu.dat\n"
    "Ball=IMAGE_BALL_BLUE\n"
    "Ball=IMAGE_BALL_RED\n"
    "Ball=IMAGE_BALL_GREEN\n"
    "Ball=IMAGE_BALL_YELLOW\n"
    "WaveLength=40\n"
    "Chain=3,4\n"
    "LevelSpeed=1.5\n"
    "// leaves hanging into the corners, fireflies over the steps\n"
    "Sprite=IMAGE_BIG_LEAF1,-30,-20,1,1,0,0,0,20,0\n"
    "Sprite=IMAGE_BIG_LEAF2,690,-30,1,1,0,0,0,-25,0\n"
    "Sprite=IMAGE_BIG_LEAF3,-40,430,1,1,0,0,0,-10,0\n"
    "Sprite=IMAGE_SPRITE1,120,300,4,1,0,0,0,0,0.2\n"
    "Sprite=IMAGE_SPRITE2,640,320,4,1,0,0,0,0,-0.2\n"
    "Atoms=IMAGE_PARTICLE_JUNGLE_DUST,0,250,800,300,24,0.1,-0.05,1,1,0.4,1.0,0\n";

const char kStatScreen[] =
    "// Results screen decoration: dust drifting behind the statistics window\n"
    "Ball=IMAGE_BALL_BLUE\n"
    "WaveLength=1\n"
    "Sprite=IMAGE_SPRITE3,40,60,4,1,0,0,0,0,0.15\n"
    "Sprite=IMAGE_SPRITE4,712,60,4,1,0,0,0,0,-0.15\n"
    "Atoms=IMAGE_PARTICLE_DUST1,0,0,800,600,30,0.08,-0.06,1,1,0.3,0.9,0\n";

/// The demo chain rolls left to right along the bottom of the menu picture.
LevelPath MenuPath()
{
    LevelPath path;
    path.mControlPoints = {{-40, 560}, {120, 540}, {220, 585}, {400, 566},
                           {580, 547}, {680, 590}, {840, 565}};
    return path;
}

/// One particle file: the 128-byte emitter record, then tagged blocks.
struct Emitter {
    int32_t emission;
    float   lifetime, lifeMin, lifeMax, direction, spread;
    bool    relative;
    float   speedMin, speedMax, gravityMin, gravityMax, radialMin, radialMax, tangentialMin, tangentialMax;
    float   sizeStart, sizeEnd, sizeVar, spinStart, spinEnd, spinVar;
    float   colorStart[4], colorEnd[4];
    float   colorVar, alphaVar;
    bool    additive;
};

void Put32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutF(std::string* out, float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Put32(out, bits);
}

std::string ParticleFile(const Emitter& e)
{
    std::string out;
    Put32(&out, 0);  // the image slot: the game passes the image itself
    Put32(&out, static_cast<uint32_t>(e.emission));
    for (float f : {e.lifetime, e.lifeMin, e.lifeMax, e.direction, e.spread})
        PutF(&out, f);
    out.push_back(static_cast<char>(e.relative ? 1 : 0));
    out.append(3, '\0');
    for (float f : {e.speedMin, e.speedMax, e.gravityMin, e.gravityMax, e.radialMin, e.radialMax, e.tangentialMin,
                    e.tangentialMax, e.sizeStart, e.sizeEnd, e.sizeVar, e.spinStart, e.spinEnd, e.spinVar})
        PutF(&out, f);
    for (float f : e.colorStart)
        PutF(&out, f);
    for (float f : e.colorEnd)
        PutF(&out, f);
    PutF(&out, e.colorVar);
    PutF(&out, e.alphaVar);
    // Tag 0: the blend mode.
    out.push_back('\0');
    out.push_back(static_cast<char>(e.additive ? 1 : 0));
    return out;
}

// Smoke puffing from the skull's jaws, up and forward (the mirrored skull
// negates the direction); grey, swelling and fading.
const Emitter kSkullSmoke = {18,   0.5f, 0.8f, 1.4f, 0.9f,  0.7f, false, 0.6f, 1.3f, -3.0f, -1.5f, 0, 0, -0.5f,
                             0.5f, 0.4f, 1.3f, 0.2f, -0.5f, 0.5f, 0.5f, {0.45f, 0.43f, 0.42f, 0.55f},
                             {0.25f, 0.24f, 0.24f, 0.0f},         0.15f, 0.1f, false};
// Sparks showering from the filled progress bar.
const Emitter kFullBar = {70,    0.4f, 0.3f, 0.8f, 0.0f, 6.2f, false, 1.0f, 3.0f, 4.0f, 8.0f, 0, 0, 0, 0,
                          0.7f,  0.1f, 0.3f, 0.0f, 3.0f, 0.5f, {1.0f, 0.88f, 0.45f, 1.0f},
                          {1.0f, 0.35f, 0.05f, 0.0f},         0.2f, 0.0f, true};
// Dust kicked up under the transitions' rolling stone.
const Emitter kBallSmoke = {45,    1.0f, 0.6f, 1.2f, 0.0f,  1.4f, false, 0.4f, 1.1f, -1.2f, -0.2f, 0, 0, 0, 0,
                            0.5f,  1.7f, 0.25f, -0.4f, 0.4f, 0.5f, {0.8f, 0.74f, 0.64f, 0.5f},
                            {0.55f, 0.5f, 0.45f, 0.0f},        0.1f, 0.1f, false};

} // namespace

bool WriteMenuAndParticleFiles(const std::string& out, std::string* error)
{
    const std::filesystem::path root(out);
    std::error_code ec;
    std::filesystem::create_directories(root / "Levels", ec);
    std::filesystem::create_directories(root / "Paths", ec);
    std::filesystem::create_directories(root / "Particles", ec);
    const std::vector<unsigned char> path = PathFileBytes(MenuPath());
    return WriteBytes(root / "Levels/MainMenu.txt", kMainMenu, error) &&
           WriteBytes(root / "Levels/StatScreen.txt", kStatScreen, error) &&
           WriteBytes(root / "Paths/mainmenu.dat", std::string(path.begin(), path.end()), error) &&
           WriteBytes(root / "Particles/SkullSmoke.psi", ParticleFile(kSkullSmoke), error) &&
           WriteBytes(root / "Particles/FullBar.psi", ParticleFile(kFullBar), error) &&
           WriteBytes(root / "Particles/ballsmoke.psi", ParticleFile(kBallSmoke), error);
}

} // namespace DataGen
