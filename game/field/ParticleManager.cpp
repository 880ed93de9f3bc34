// The play field's particles: the owner rule, their draws and every effect
// emitter. Kept apart from Board.cpp, which holds the field's life cycle.
#include "game/field/Board.h"

#include "game/engine/CBall.h"
#include "game/engine/CLevel.h"
#include "game/engine/CManager.h"
#include "game/field/CSkullOfDoom.h"
#include "game/field/Particle.h"
#include "game/particles/psParticleSystem.h"
#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Talvo {

namespace {

constexpr double kDegToRad = 3.1415 / 180;

int R(int n)
{
    return rand() % n;
}

double RandFraction()
{
    return static_cast<double>(rand()) / 2147483648.0;
}

int Columns(const Image* image)
{
    return image != nullptr && image->mNumCols > 0 ? image->mNumCols : 1;
}

/// One frame of a particle list under the owner rule. Survivors are packed
/// towards the front as the pass goes, so deleting many costs one pass;
/// particles appended by the trails during the pass land behind the read
/// position and are visited in the same pass, as erasing in place would.
template <typename Trail>
void RunOwnerRule(std::vector<Particle*>& list, float dt, Trail trail)
{
    // kept never passes i, so a write to the front cannot destroy an entry that has not been read.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // The pointer is copied out, since trail may grow the vector and move its storage; the
        // particle itself does not move.
        Particle* p = list[i];
        p->UpdateParticle(dt);
        // Without a step nothing ages: a particle off the field goes at its next step.
        if (p->mStepTimer > p->mStepInterval) {
            // Any excess over the interval is dropped, so a frame gives at most one step, however
            // large dt is.
            p->mStepTimer = 0;
            p->mCel += 1;
            if (p->mCel >= Columns(p->mImage))
                p->mCel = 0;
            // A negative age skips ageing and with it both ways of dying, life and field edge; the
            // cel above still advances.
            if (p->mAge >= 0) {
                // The age is raised before the test, so a life of 10 ends at the tenth step.
                p->mAge += 1;
                if (p->mAge >= p->mLife || p->mPosX > 800 || p->mPosX < 0 || p->mPosY > 600 || p->mPosY < 0) {
                    delete p;
                    continue;
                }
                list[kept++] = p;
                trail(*p);  // may append to the list
                continue;
            }
        }
        list[kept++] = p;
    }
    // What lies past kept was either deleted or already moved forward, so dropping the pointers
    // loses nothing.
    list.resize(kept);
}

void RunSystems(std::vector<PSys::psParticleSystem*>& systems, float seconds)
{
    size_t kept = 0;
    for (PSys::psParticleSystem* system : systems) {
        system->Update(seconds);
        // Both conditions are needed: a system whose age is -2 stays while it has live particles.
        if (system->GetAge() == -2 && system->GetParticlesAlive() == 0) {
            delete system;
            continue;
        }
        systems[kept++] = system;
    }
    systems.resize(kept);
}

int RockImage(int c)
{
    // Small rocks add 0 to 4 to this id: 115 to 119, 126 to 130 or 121 to 125. UpdateParticles
    // picks its trails by id ranges, so ids and tests must change together.
    if (c >= -1)
        return 115;  // IMAGE_PARTICLE_ROCK1
    return c == -2 ? 126 : 121;  // IMAGE_PARTICLE_FIRE1, IMAGE_PARTICLE_STRIKE_ROCK1
}

} // namespace

void Board::UpdateParticles(float dt)
{
    // A trail falls on every fifth age: a small rock with life 25 leaves one at 5, 10, 15 and 20,
    // and is deleted at 25. Image 126 leaves none. The emitted images, 138 and 181, lie outside
    // both ranges, so a trail does not start another.
    RunOwnerRule(mParticles, dt, [this](const Particle& p) {
        if (p.mImageId >= 127 && p.mImageId <= 130) {
            if (p.mAge % 5 == 0)
                EmitDust2(static_cast<int>(p.mPosX), static_cast<int>(p.mPosY), 2, 1.5f);
        } else if (p.mImageId >= 121 && p.mImageId <= 125 && p.mAge % 5 == 0) {
            EmitStrikeParticles(p.mPosX, p.mPosY, false);
        }
    });
    AgeParticles(&mPathParticles, dt);
    RunSystems(mSmokeSystems, dt * 0.01f);
    RunSystems(mBarSystems, dt * 0.01f);
}

void Board::DrawParticles(Graphics* g)
{
    // Each particle is its own allocation: the ones a few draws ahead are
    // asked for early, every cache line of their fields, so that their reads
    // do not wait on memory one by one.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < mParticles.size(); ++i) {
        if (i + kAhead < mParticles.size()) {
            const char* ahead = reinterpret_cast<const char*>(mParticles[i + kAhead]);
            for (size_t offset = 0; offset < sizeof(Particle); offset += 64)
                __builtin_prefetch(ahead + offset);
            // The object need not start on a cache line. One of 100 bytes that begins 40 bytes
            // into a line reaches a third line, which offsets 0 and 64 miss and the last byte
            // hits.
            __builtin_prefetch(ahead + sizeof(Particle) - 1);
        }
        Particle* p = mParticles[i];
        // Set for every particle, because some draws switch to mode 1 themselves and leave it
        // there.
        g->SetDrawMode(p->mAdditive ? 1 : 0);
        p->DrawParticle(g);
    }
    g->SetDrawMode(0);
    for (PSys::psParticleSystem* system : mSmokeSystems)
        system->Render(g);
}

void Board::DrawPathParticles(Graphics* g, bool upper)
{
    for (Particle* p : mPathParticles) {
        g->SetDrawMode(p->mAdditive ? 1 : 0);
        if (p->mUpperLayer == upper)
            p->DrawParticle(g);
    }
    g->SetDrawMode(0);
}

void Board::RemoveParticle(int imageId)
{
    // std::remove_if would leave unspecified pointers behind the survivors, while the partition
    // keeps the removed ones whole for the delete loop. Being stable, it also keeps the draw order
    // and the glare sequence that PlaceSkullGlares relies on.
    const auto rest = std::stable_partition(mParticles.begin(), mParticles.end(),
                                            [imageId](const Particle* p) { return p->mImageId != imageId; });
    for (auto it = rest; it != mParticles.end(); ++it)
        delete *it;
    mParticles.erase(rest, mParticles.end());
}

void Board::DeleteParticles()
{
    for (Particle* p : mParticles)
        delete p;
    for (Particle* p : mPathParticles)
        delete p;
    for (PSys::psParticleSystem* system : mSmokeSystems)
        delete system;
    for (PSys::psParticleSystem* system : mBarSystems)
        delete system;
    // Emptying the lists makes a second call harmless; the templates are not touched.
    mParticles.clear();
    mPathParticles.clear();
    mSmokeSystems.clear();
    mBarSystems.clear();
}

void Board::LoadParticleTemplates()
{
    // Deleting first allows a reload; deleting null does nothing. The emitters copy a template for
    // each system they start and skip the effect when it is null.
    delete mSkullSmokeTemplate;
    delete mFullBarTemplate;
    mSkullSmokeTemplate = new PSys::psParticleSystem("Particles\\SkullSmoke.psi", IMAGE_PARTICLE_NEW_SMOKE, 30, true);
    mFullBarTemplate = new PSys::psParticleSystem("Particles\\FullBar.psi", IMAGE_PARTICLE_FIREBALL_SPARK, 30, true);
    // A file that did not load gives an emitter without image: no template.
    if (mSkullSmokeTemplate->info.image == nullptr) {
        delete mSkullSmokeTemplate;
        mSkullSmokeTemplate = nullptr;
    }
    if (mFullBarTemplate->info.image == nullptr) {
        delete mFullBarTemplate;
        mFullBarTemplate = nullptr;
    }
}

// The order of the calls is the drawing order: dust lies lowest, then the flash, then the rocks. c
// reaches the three rock emitters, where -2 and lower choose other images and counts. A c of 58
// makes 47 to 55 particles, -2 makes 13. While paused, each call returns without effect.
void Board::EmitBallExlosion(int x, int y, int c)
{
    EmitDust(x, y, 4, 2, false, 1);
    EmitFlash1(x, y, 3, 0);
    EmitRocks(x, y, 1, c);
    EmitSmallRocks(x, y, 6, c);
    EmitVerySmallRocks(x, y, 6, c);
}

void Board::EmitDust(int x, int y, int s, float scale, bool rocks, int n)
{
    if (mPaused)
        return;
    // At least one puff appears, even for n of 0 or less.
    const int puffs = std::max(n, 1);
    for (int i = 0; i < puffs; ++i) {
        const double a = R(360) * kDegToRad;
        const float vx = static_cast<float>(0.2 * std::cos(a));
        const float vy = static_cast<float>(-0.2 * std::sin(a));
        // The puff starts 16 ticks along its own path, 3.2 pixels from the centre at speed 0.2.
        auto* p = new Particle(static_cast<float>(x) + 16 * vx, static_cast<float>(y) + 16 * vy, vx, vy,
                               static_cast<float>(s), 137, scale, 90);  // IMAGE_PARTICLE_NEW_SMOKE
        p->mLife = 60;
        mParticles.push_back(p);
        if (i == 0 && rocks)
            EmitRocks(x, y, s, -1);
    }
}

void Board::EmitDust2(int x, int y, int s, float scale)
{
    if (mPaused)
        return;
    // Smoke sets its own scale after each draw, so the scale given here lasts for the first draw.
    auto* p = new Smoke(static_cast<float>(x), static_cast<float>(y), 0, 0, static_cast<float>(s), 138, scale,
                        90);  // IMAGE_PARTICLE_SMOKE2
    p->mLife = 60;
    mParticles.push_back(p);
}

void Board::EmitHidingCloud(int x, int y, int s, float gravity, float scale)
{
    if (mPaused)
        return;
    for (int i = 0; i < 18; ++i) {
        // Eighteen puffs 20 degrees apart, at one pixel per tick, form a widening ring.
        const double a = i * 3.1415 / 9;
        auto* p = new Particle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(std::cos(a)),
                               static_cast<float>(std::sin(a)), static_cast<float>(s), 137, scale,
                               static_cast<float>(20 * i));
        p->mLife = 40;
        p->mGravity = gravity;
        mParticles.push_back(p);
    }
}

void Board::EmitColoredCloud(int x, int y, int s, float gravity, float scale, int c)
{
    if (mPaused)
        return;
    for (int i = 0; i < 80; ++i) {
        const int px = x + R(161) - 80;
        const int py = y + R(161) - 80;
        // R(2) is 0 or 1, so each axis gets -0.25 or 0.25 and the puffs drift along the four
        // diagonals.
        const float vx = static_cast<float>(R(2)) / 2 - 0.25f;
        const float vy = static_cast<float>(R(2)) / 2 - 0.25f;
        auto* p = new CloudColor(static_cast<float>(px), static_cast<float>(py), vx, vy, static_cast<float>(s), 138,
                                 scale, static_cast<float>(20 * i));
        p->mLife = 60;
        p->mGravity = gravity;
        p->SetColor(c);
        mParticles.push_back(p);
    }
}

void Board::EmitGlare(int x, int y, int s)
{
    const float scales[2] = {0.4f, 0.7f};
    for (int i = 0; i < 2; ++i) {
        auto* p = new Glare(static_cast<float>(x), static_cast<float>(y), 0, 0, static_cast<float>(s), 136,
                            scales[i], 0);  // IMAGE_PARTICLE_GLARE
        // The plain glare is appended before the additive one; PlaceSkullGlares counts on pairs in
        // that order.
        p->mAdditive = i == 1;
        p->mLife = 100;
        // Immortal: mLife has no effect while the age is negative, so the glare stays until
        // RemoveParticle or DeleteParticles takes it.
        p->mAge = -1;
        mParticles.push_back(p);
    }
}

void Board::EmitLightning(int x, int y, int s)
{
    if (mPaused)
        return;
    auto* p = new Lightning(static_cast<float>(x), static_cast<float>(y), 0, 0, static_cast<float>(s), 173, 1,
                            0);  // IMAGE_POWERUP_LIGHTNING
    // The strip plays once and starts again for three steps: with 8 columns the life is 11, and
    // ages 8 to 10 show cels 0 to 2.
    p->mLife = Columns(IMAGE_POWERUP_LIGHTNING) + 3;
    mParticles.push_back(p);
}

void Board::EmitPusher(int x, int y, int s, TPoint<double>* points, int i, float angle)
{
    if (mPaused)
        return;
    float vx = 0;
    float vy = 0;
    // Without points, or with a negative index, the stone rests until its own first turn. The
    // points must reach index i + 2 when i is below 6.
    if (points != nullptr && i >= 0) {
        // Forward near the path's start, else backward.
        const TPoint<double>& to = i < 6 ? points[i + 2] : points[i];
        const TPoint<double>& from = i < 6 ? points[i] : points[i - 2];
        // The velocity is six times the offset between points two apart: 99 to 100 in x gives 6.
        // PusherP goes over to speed 3 at its first turn.
        vx = static_cast<float>(6 * (to.mX - from.mX));
        vy = static_cast<float>(6 * (to.mY - from.mY));
    }
    auto* p = new PusherP(static_cast<float>(x), static_cast<float>(y), vx, vy, static_cast<float>(s), 51, 2,
                          angle);  // IMAGE_SPYCHACZ
    p->mLife = 400;
    p->mCel = 21;
    mParticles.push_back(p);
}

void Board::EmitSpearParticles(float x, float y, int s, int n)
{
    if (mPaused)
        return;
    for (int i = 0; i < n; ++i) {
        const float px = x + static_cast<float>(R(41) - 20);
        const float py = y + static_cast<float>(R(41) - 20);
        const float vx = static_cast<float>(R(2)) / 2 - 0.25f;
        const float vy = static_cast<float>(R(2)) / 2 - 0.25f;
        // Two additive particles on the same spot with the same motion double the brightness, so n
        // gives 2 * n particles.
        for (int twin = 0; twin < 2; ++twin) {
            auto* p = new SpearDust(px, py, vx, vy, static_cast<float>(s), 142, 0.1f, 0);  // IMAGE_PARTICLE_SPEAR_TAIL
            p->mLife = 30;
            p->mAdditive = true;
            p->mTint = Color(255, 177, 54, 255);
            mParticles.push_back(p);
        }
    }
}

void Board::EmitStarCore(int x, int y, int s, float /*unused*/, bool add)
{
    if (mPaused)
        return;
    auto* p = new StardustCore(static_cast<float>(x), static_cast<float>(y), 0, 0, static_cast<float>(s), 135, 1,
                               0);  // IMAGE_PARTICLE_STARDUST_CORE
    p->mAdditive = add;
    // add decides the life here, but StardustCore draws additively in both cases.
    p->mLife = add ? 20 : 40;
    mParticles.push_back(p);
}

void Board::EmitStarCore(int x, int y, int s, float /*unused*/, bool add, int gem)
{
    if (mPaused)
        return;
    auto* p = new StardustCore(static_cast<float>(x), static_cast<float>(y), 0, 0, static_cast<float>(s), 135, 1, 0);
    p->mAdditive = add;
    p->mLife = add ? 20 : 40;
    p->mUseTint = true;
    switch (gem) {
    case 222: p->mTint = Color(0, 0, 255, 255); break;     // IMAGE_DIAMOND
    case 223: p->mTint = Color(255, 98, 81, 255); break;   // IMAGE_DIAMOND1
    case 224: p->mTint = Color(199, 97, 28, 255); break;   // IMAGE_DIAMOND2
    case 225: p->mTint = Color(255, 0, 0, 255); break;     // IMAGE_DIAMOND3
    default: p->mTint = Color(255, 255, 255, 255); break;
    }
    mParticles.push_back(p);
}

namespace {

/// The star of a star-dust burst, after its core.
Particle* MakeStardust(int x, int y, int s, float gravity, float scale, bool scatter)
{
    auto* p = new Stardust(static_cast<float>(x), static_cast<float>(y), 0, 0, static_cast<float>(s), 134, scale,
                           0);  // IMAGE_PARTICLE_STARDUST
    p->mLife = scatter ? 40 : 10;
    p->mGravity = gravity;
    // A random first cel keeps stars born together out of step.
    p->mCel = R(Columns(IMAGE_PARTICLE_STARDUST));
    return p;
}

} // namespace

void Board::EmitStarDust(int x, int y, int s, float gravity, float scale, bool scatter)
{
    if (mPaused)
        return;
    int px = x;
    int py = y;
    if (scatter) {
        px = x + R(31) - 15;
        py = y + R(31) - 15;
    }
    // The core uses the point already scattered, so it stays under its star; it is appended first
    // and drawn below.
    EmitStarCore(px, py, 3, 1, false);
    mParticles.push_back(MakeStardust(px, py, s, gravity, scale, scatter));
}

void Board::EmitStarDust(int x, int y, int s, float gravity, float scale, bool scatter, int gem)
{
    // Only the core tests the pause.
    int px = x;
    int py = y;
    if (scatter) {
        px = x + R(31) - 15;
        py = y + R(31) - 15;
    }
    EmitStarCore(px, py, 3, 1, false, gem);
    mParticles.push_back(MakeStardust(px, py, s, gravity, scale, scatter));
}

void Board::EmitRingOfFire(int x, int y, int s, float scale, int life)
{
    if (mPaused)
        return;
    auto* p = new RingFire(static_cast<float>(x), static_cast<float>(y), 0, 0, static_cast<float>(s), 141, scale,
                           0);  // IMAGE_PARTICLE_RING_FIRE
    // RingFire grows with age, so life also sets the final size: with 20 the last drawn age is 19,
    // which gives a scale of 3.8.
    p->mLife = life;
    p->mAdditive = true;
    mParticles.push_back(p);
}

void Board::EmitFireParticles(int x, int y, int s, int n)
{
    for (int i = 0; i < n; ++i) {
        const int px = x + R(21) - 10;
        // The start lies 0 to 20 pixels above y and vy is -1 or -0.5, so the flames rise.
        const int py = y + R(21) - 20;
        const float vx = static_cast<float>(R(2)) / 2 - 0.25f;
        const float vy = static_cast<float>(R(2)) / 2 - 1;
        const float scale = 0.2f - static_cast<float>(R(11)) * 0.01f;
        for (int twin = 0; twin < 2; ++twin) {
            auto* p = new SpearDust(static_cast<float>(px), static_cast<float>(py), vx, vy, static_cast<float>(s), 142,
                                    scale, 0);
            p->mLife = 10;
            p->mAdditive = true;
            p->mTint = Color(255, 177, 54, 255);
            mParticles.push_back(p);
        }
    }
}

void Board::EmitCloudParticles(float x, float y, int image, int s, int n)
{
    // The colour of the stone on the launcher or in flight; white without one.
    int colour = kNoResource;
    if (mLevelManager != nullptr && mLevelManager->mBallOnMachine != nullptr)
        colour = mLevelManager->mBallOnMachine->mBallColor;
    for (int i = 0; i < n; ++i) {
        const float px = x + static_cast<float>(R(21) - 10);
        const float py = y + 16 + static_cast<float>(R(21) - 10);
        const float vx = static_cast<float>(R(9)) / 10 - 0.4f;
        const float vy = static_cast<float>(R(9)) / 10 - 0.4f;
        // Ranges from 2.0 down to 0.2, with half of the values at 0.33 or less. CloudColor
        // replaces it after the first draw.
        const float scale = 2.0f / static_cast<float>(R(10) + 1);
        auto* p = new CloudColor(px, py, vx, vy, static_cast<float>(s), image, scale, 0);
        p->mLife = 60;
        p->SetColor(colour);
        mParticles.push_back(p);
    }
}

void Board::EmitFlash1(int x, int y, int s, float scale)
{
    if (mPaused)
        return;
    float coreScale = scale;
    float flashScale = scale;
    if (scale == 0) {
        // One shared k keeps the core 0.3 smaller than the flash: k of 0.2 gives 0.25 and 0.55.
        const float k = static_cast<float>(R(4)) / 10;
        coreScale = 0.45f - k;
        flashScale = 0.75f - k;
    }
    const int   images[2] = {132, 131};  // IMAGE_PARTICLE_FLASH1_CORE, IMAGE_PARTICLE_FLASH1
    const float scales[2] = {coreScale, flashScale};
    for (int i = 0; i < 2; ++i) {
        const float angle = static_cast<float>(R(360));  // a number of radians
        auto* p = new Flash(static_cast<float>(x), static_cast<float>(y), 0, 0, static_cast<float>(s), images[i],
                            scales[i], angle);
        p->mAdditive = true;
        p->mLife = 10;
        mParticles.push_back(p);
    }
}

void Board::EmitMeteorDust(int x, int y, int s, int n)
{
    if (mPaused)
        return;
    for (int i = 0; i < n; ++i) {
        const int px = x + R(21) - 10;
        const int py = y + R(21) - 10;
        const float vx = static_cast<float>(R(9)) / 10 - 0.4f;
        const float vy = static_cast<float>(R(9)) / 10 - 0.4f;
        const float scale = 2.0f / static_cast<float>(R(10) + 1);
        auto* p = new MeteorSmoke(static_cast<float>(px), static_cast<float>(py), vx, vy, static_cast<float>(s), 137,
                                  scale, 0);
        p->mLife = 60;
        mParticles.push_back(p);
    }
}

void Board::EmitRocks(int x, int y, int s, int c)
{
    if (mPaused)
        return;
    for (int i = 0; i < 4; ++i) {
        const double a = (90 * i + R(90)) * kDegToRad;  // one per quadrant
        // Speeds run from 2.0 to 5.9; the start 16 ticks along the path puts the rocks 32 to 94
        // pixels out.
        const double speed = 2 + R(40) / 10.0;
        const float vx = static_cast<float>(speed * std::cos(a));
        const float vy = static_cast<float>(-speed * std::sin(a));
        const float scale = 1 - static_cast<float>(R(10)) / 10;
        auto* p = new Rock(static_cast<float>(x) + 16 * vx, static_cast<float>(y) + 16 * vy, vx, vy,
                           static_cast<float>(s), RockImage(c), scale, 90);
        p->mLife = 50;
        p->SetColor(c);
        mParticles.push_back(p);
    }
}

namespace {

/// Direction and speed of a small rock: the upper half, two separate speeds.
void SmallRockMotion(float* vx, float* vy)
{
    // The sine is not negative here, so vy never points down. The two speeds of 0 to 4 are drawn
    // apart, so the true direction can differ from a, and a rock may stand still.
    const double a = R(180) * kDegToRad;
    *vx = static_cast<float>(R(5) * std::cos(a));
    *vy = static_cast<float>(-R(5) * std::sin(a));
}

} // namespace

void Board::EmitSmallRocks(int x, int y, int s, int c)
{
    if (mPaused)
        return;
    // Ordinary stones give 10 to 14 pieces; c below -1 gives 3, most of whose possible images
    // leave a trail.
    const int count = c >= -1 ? 10 + R(5) : 3;
    for (int i = 0; i < count; ++i) {
        const int image = RockImage(c) + R(5);
        float vx;
        float vy;
        SmallRockMotion(&vx, &vy);
        const float scale = 0.3f + static_cast<float>(R(8)) / 10;
        auto* p = new Rock(static_cast<float>(x) + 16 * vx, static_cast<float>(y) + 16 * vy, vx, vy,
                           static_cast<float>(s), image, scale, 0);
        p->mLife = c >= -1 ? 30 : 25;
        p->SetColor(c);
        mParticles.push_back(p);
    }
}

void Board::EmitVerySmallRocks(int x, int y, int s, int c)
{
    if (mPaused)
        return;
    const int count = c >= -1 ? 30 + R(5) : 3;
    for (int i = 0; i < count; ++i) {
        float vx;
        float vy;
        SmallRockMotion(&vx, &vy);
        const float px = static_cast<float>(x) + 16 * vx;
        const float py = static_cast<float>(y) + 16 * vy;
        Particle* p;
        if (c == -2) {
            p = new FireBallSpark(px, py, vx, vy, static_cast<float>(s), 140, 1, 0);  // IMAGE_PARTICLE_FIREBALL_SPARK
            p->mLife = 40;
            // A random age puts the sparks at different points of their pulse; it also cuts the
            // life left to between 31 and 40 steps.
            p->mAge = R(10);
        } else {
            const float scale = 0.1f + static_cast<float>(R(3)) / 10;
            p = new Rock(px, py, vx, vy, static_cast<float>(s), RockImage(c), scale, 0);
            p->mLife = 30;
        }
        p->SetColor(c);
        mParticles.push_back(p);
    }
}

void Board::EmitStrikeParticles(float x, float y, bool big)
{
    const int count = big ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        const float angle = static_cast<float>(R(360));
        const float scale = (big ? 2.0f : 0.2f) + static_cast<float>(R(11)) * 0.1f;
        auto* p = new StrikeFlash(x, y + (big ? 26.0f : 16.0f), 0, 0, big ? 3.0f : 2.0f, 181, scale,
                                  angle);  // IMAGE_POWERUP_STRIKE_FLASH
        // With dt 1 a big flash lasts 20 frames (5 steps of 4) and a small one 12 (4 steps of 3).
        // This replaces the life set by the constructor.
        p->mLife = big ? 5 : 4;
        p->mAdditive = true;
        mParticles.push_back(p);
    }
}

void Board::EmitFullBar()
{
    if (mFullBarTemplate == nullptr)
        return;
    // Twelve systems, at x 305, 322 and so on up to 492.
    for (int x = 305; x < 495; x += 17) {
        auto* system = new PSys::psParticleSystem(*mFullBarTemplate);
        system->FireAt(static_cast<float>(x), 14);
        mBarSystems.push_back(system);
    }
}

void Board::EmitSkullSmoke(int x, int y, bool mirror)
{
    if (mPaused || mSkullSmokeTemplate == nullptr)
        return;
    auto* system = new PSys::psParticleSystem(*mSkullSmokeTemplate);
    // The direction is turned on the new system alone; the template keeps its own for later
    // copies.
    if (mirror)
        system->info.direction = -system->info.direction;
    system->FireAt(static_cast<float>(x), static_cast<float>(y));
    mSmokeSystems.push_back(system);
}

void Board::EmitWziew(CSkullOfDoom* skull, float dt)
{
    if (skull == nullptr)
        return;
    const float sx = skull->mPosX;
    const float sy = skull->mPosY;
    // The breath starts in a 90 by 90 box in front of the mouth. With sx 300 it spans x 450 to 540
    // and flies to 370; mirrored, it spans 210 to 300 and flies to 350.
    const int left = static_cast<int>(skull->mMirrored ? sx - 90 : sx + 150);
    const int top = static_cast<int>(sy + 20);
    const TPoint<double> target(skull->mMirrored ? sx + 50 : sx + 70, sy + 75);

    // The accumulator holds the unspent time, so 40 particles come per 100 ticks whatever the
    // frame length. With dt 1 the third frame reaches 0.03 * 40 = 1.2, emits one and carries 0.005
    // over. It lives on the skull, so two skulls do not share it.
    skull->mBreathAccum += 0.01f * dt;
    const int n = static_cast<int>(skull->mBreathAccum * 40);
    skull->mBreathAccum -= static_cast<float>(n) / 40;

    int level = 0;
    if (mLevelManager != nullptr && mLevelManager->mLevel != nullptr)
        level = mLevelManager->mLevel->GetActualLevel();
    Color tint = Color::White;
    // Integer division gives 15 levels to a land: index 14 is in land 0, index 47 in land 3.
    switch (level / 15) {
    case 0: tint = Color(190, 180, 130, 255); break;
    case 1: tint = Color(182, 145, 38, 255); break;
    case 3: tint = Color(180, 190, 120, 255); break;
    case 4: tint = Color(125, 120, 120, 255); break;
    default: break;  // land 2, and any index past the last land
    }
    for (int i = 0; i < n; ++i) {
        const double px = left + 90 * RandFraction();
        const double py = top + 90 * RandFraction();
        auto* p = new WziewParticle(static_cast<float>(px), static_cast<float>(py), target);
        p->mTint = tint;
        mParticles.push_back(p);
    }
}

void Board::AgeParticles(std::vector<Particle*>* list, float dt)
{
    RunOwnerRule(*list, dt, [](const Particle&) {});
}

void Board::AppendCatchBurst(std::vector<Particle*>* list, int x, int y, int s, float gravity, float scale,
                             bool scatter)
{
    if (mPaused)
        return;
    float speed = 2;
    for (int i = 0; i < 18; ++i) {
        const double angle = i * 3.1415 / 9;
        const float vx = static_cast<float>(speed * std::cos(angle));
        const float vy = static_cast<float>(speed * std::sin(angle));
        // Drawn after the velocity, so it applies to the next direction: the first one leaves at
        // speed 2 even when scattering, later ones at 1.0 to 3.0.
        if (scatter)
            speed = 1 + static_cast<float>(R(21)) / 10;
        for (int n = 0; n < 2; ++n) {
            auto* p = new Stardust(static_cast<float>(x), static_cast<float>(y), vx, vy, static_cast<float>(s), 134,
                                   scale, static_cast<float>(20 * i));  // IMAGE_PARTICLE_STARDUST
            p->mAge = 0;
            p->mLife = 10;
            p->mGravity = gravity;
            p->mCel = R(Columns(p->mImage));
            list->push_back(p);
        }
    }
}

void Board::EmitBonusCatchEffect(int x, int y, int s, float gravity, float scale, bool scatter)
{
    AppendCatchBurst(&mParticles, x, y, s, gravity, scale, scatter);
}

void Board::DrawFullBarFx(Graphics* g)
{
    for (PSys::psParticleSystem* system : mBarSystems)
        system->Render(g);
}

void Board::PlaceSkullGlares(int path, float x, float y)
{
    // The level's glares lead the main list, four a path: two parked, then
    // a plain and an additive one that sit in the skull's eyes.
    const auto first = std::find_if(mParticles.begin(), mParticles.end(),
                                    [](const Particle* p) { return p->mImageId == 136; });
    // EmitGlare appends two at a time, so path 1 starts four entries after path 0. Only the first
    // entry is checked for image 136; the rest rely on the glares having been emitted in a row.
    const size_t at = static_cast<size_t>(first - mParticles.begin()) + (path == 1 ? 4 : 0);
    if (first == mParticles.end() || at + 4 > mParticles.size())
        return;
    for (size_t i = 0; i < 4; ++i) {
        Particle* glare = mParticles[at + i];
        // -200 is off the field, but the negative age keeps the owner from deleting the parked
        // glares.
        glare->mPosX = i < 2 ? -200.0f : x;
        glare->mPosY = i < 2 ? -200.0f : y;
    }
}

} // namespace Talvo
