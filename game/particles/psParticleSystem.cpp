/*
 * Runs one particle emitter, from reading its settings file to moving and drawing its particles.
 * The constructor loads a fixed-layout record and, if asked, a tagged extension behind it; Update
 * then turns elapsed time into steps, and Render draws what the last step left. The live particles
 * are packed into the first particlesAlive slots, an order that Step and Stop rely on. The
 * emitter's age doubles as its state: -2 is stopped, -1 emits without end, and zero or more counts
 * seconds since Fire. Births are spread between prevLocation and location, so MoveTo and Step must
 * keep that pair in agreement.
 */
#include "game/particles/psParticleSystem.h"

#include "game/particles/psRandom.h"
#include "PakLib/PakInterface.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/Transform.h"
#include "talvoappframework/graphics/Graphics.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/graphics/SWTri.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace PSys {

// 21 four-byte fields: two vectors of two floats, two colours of four, and nine single floats.
static_assert(sizeof(psParticle) == 84, "a particle is 84 bytes");

namespace {

// Far beyond any real particle file; a larger file is read up to here.
constexpr size_t kMaxFileBytes = size_t{16} << 20;

// Positions and sizes a draw can take; a damaged file can make others.
constexpr float kMaxDrawCoordinate = 100000;
// Compared with the particle's size, which is a scale factor on the image and not a width in
// pixels.
constexpr float kMaxDrawSize = 1000;

constexpr float kPi = std::numbers::pi_v<float>;

/// Little-endian values from a byte range; every read checks what is left.
class ByteReader {
public:
    // A start beyond the end is pulled back to the end, so Left() gives 0 there and its
    // subtraction cannot wrap.
    ByteReader(const uint8_t* data, size_t size, size_t pos) : mData(data), mSize(size), mPos(std::min(pos, size)) {}

    size_t Left() const { return mSize - mPos; }
    bool Byte(uint8_t* out)
    {
        if (Left() < 1)
            return false;
        *out = mData[mPos++];
        return true;
    }
    // Leaves *out and the position untouched when fewer than four bytes remain. The bytes 01 02 00
    // 00 give 513.
    bool Int(int32_t* out)
    {
        if (Left() < 4)
            return false;
        const uint32_t v = static_cast<uint32_t>(mData[mPos]) | (static_cast<uint32_t>(mData[mPos + 1]) << 8) |
                           (static_cast<uint32_t>(mData[mPos + 2]) << 16) |
                           (static_cast<uint32_t>(mData[mPos + 3]) << 24);
        std::memcpy(out, &v, sizeof v);
        mPos += 4;
        return true;
    }
    bool Float(float* out)
    {
        int32_t bits;
        if (!Int(&bits))
            return false;
        std::memcpy(out, &bits, sizeof bits);
        return true;
    }
    void Skip(size_t n) { mPos += std::min(n, Left()); }

private:
    const uint8_t* mData;
    size_t         mSize;
    size_t         mPos;
};

/// Reads `count` points, at most as many as the bytes left hold; false when
/// the count was negative or larger than that, which ends the tag list.
bool ReadPoints(ByteReader& reader, std::vector<Talvo::TPoint<int>>* points)
{
    int32_t count;
    if (!reader.Int(&count) || count < 0)
        return false;
    // A point takes eight bytes, two ints. With a count of 5 and 20 bytes left, two points are
    // stored and the result is false; the stored points stay in the list.
    const size_t whole = reader.Left() / 8;
    const size_t take = std::min(static_cast<size_t>(count), whole);
    // Reserves by what the bytes can hold, not by the count in the file, so a damaged count cannot
    // ask for a huge allocation.
    points->reserve(points->size() + take);
    for (size_t i = 0; i < take; ++i) {
        int32_t x;
        int32_t y;
        reader.Int(&x);
        reader.Int(&y);
        points->emplace_back(x, y);
    }
    return static_cast<size_t>(count) <= whole;
}

/// int(v) for a value that may be far outside int's range.
int ToPixel(float v)
{
    // Written as a negated range test so that NaN enters the branch too; it comes out as
    // -2000000000. Casting such values to int directly would be undefined.
    if (!(v > -2.0e9f && v < 2.0e9f))
        return v > 0 ? 2000000000 : -2000000000;
    return static_cast<int>(v);
}

// Cross product telling on which side of the line a to b the point lies. For a (0,0), b (0,10) and
// the point (5,5) it is -50; for (-5,5) it is +50. Widening before subtracting keeps the
// differences from overflowing int.
int64_t IsLeft(const Talvo::TPoint<int>& a, const Talvo::TPoint<int>& b, int px, int py)
{
    return (static_cast<int64_t>(b.mX) - a.mX) * (static_cast<int64_t>(py) - a.mY) -
           (static_cast<int64_t>(px) - a.mX) * (static_cast<int64_t>(b.mY) - a.mY);
}

// NaN fails every one of these comparisons, so a particle with a broken position or size is
// skipped as well.
bool Drawable(const psParticle& p)
{
    const float angle = p.spin * p.age;
    return std::fabs(p.location.x) < kMaxDrawCoordinate && std::fabs(p.location.y) < kMaxDrawCoordinate &&
           std::fabs(p.size) < kMaxDrawSize && std::isfinite(angle);
}

} // namespace

psParticleSystem::psParticleSystem(const char* fileName, Talvo::Image* image, float updatesPerSecond,
                                   bool readExtension)
{
    // Shared by all emitters: only the first one constructed seeds the generator, and later ones
    // continue its sequence.
    static bool seeded = false;
    if (!seeded) {
        Random_Seed(0);
        seeded = true;
    }
    Talvo::SWTri_RegisterStandardFillers();
    // Seconds per step, so 50 updates per second give 0.02. Zero makes Update pass its time
    // straight to one Step.
    updateSpeed = updatesPerSecond != 0 ? 1 / updatesPerSecond : 0;

    PFILE* file = fileName != nullptr ? p_fopen(fileName, "rb") : nullptr;
    // The image is not yet set here, so an emitter whose file did not open draws nothing in
    // Render.
    if (file == nullptr)
        return;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    while (bytes.size() < kMaxFileBytes) {
        const int got = p_fread(chunk, 1, static_cast<int>(sizeof chunk), file);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    p_fclose(file);
    // The last chunk may carry the total past the limit, since a read can return less than a full
    // chunk.
    if (bytes.size() > kMaxFileBytes)
        bytes.resize(kMaxFileBytes);
    ReadFrom(bytes.data(), bytes.size(), readExtension);
    info.image = image;
}

void psParticleSystem::ReadFrom(const uint8_t* data, size_t size, bool readExtension)
{
    if (data == nullptr)
        return;
    // A field that lies beyond the end of the data keeps its default, so a short file still yields
    // a usable partial record.
    auto readInt = [&](size_t offset, int32_t* out) {
        ByteReader r(data, size, offset);
        r.Int(out);
    };
    auto readFloat = [&](size_t offset, float* out) {
        ByteReader r(data, size, offset);
        r.Float(out);
    };
    readInt(4, &info.emission);
    readFloat(8, &info.lifetime);
    readFloat(12, &info.lifeMin);
    readFloat(16, &info.lifeMax);
    readFloat(20, &info.direction);
    readFloat(24, &info.spread);
    if (size > 28)
        info.relative = data[28] != 0;
    // The order here is the file's order and must not change. The 24 floats start at byte 32,
    // after the one-byte flag at 28 and three bytes that are passed over, and end before byte 128.
    float* const rest[] = {
        &info.speedMin,     &info.speedMax,     &info.gravityMin,    &info.gravityMax,    &info.radialMin,
        &info.radialMax,    &info.tangentialMin, &info.tangentialMax, &info.sizeStart,    &info.sizeEnd,
        &info.sizeVar,      &info.spinStart,    &info.spinEnd,       &info.spinVar,       &info.colorStart.r,
        &info.colorStart.g, &info.colorStart.b, &info.colorStart.a,  &info.colorEnd.r,    &info.colorEnd.g,
        &info.colorEnd.b,   &info.colorEnd.a,   &info.colorVar,      &info.alphaVar,
    };
    size_t offset = 32;
    for (float* field : rest) {
        readFloat(offset, field);
        offset += 4;
    }
    if (!readExtension || size < static_cast<size_t>(kRecordSize))
        return;

    ByteReader reader(data, size, kRecordSize);
    uint8_t tag;
    // Runs until the bytes end or a payload is cut short; settings from earlier tags are kept
    // either way.
    while (reader.Byte(&tag)) {
        switch (tag) {
        case 0: {
            uint8_t value;
            if (!reader.Byte(&value))
                return;
            additive = value != 0;
            break;
        }
        case 1: {
            if (reader.Left() < 8)
                return;
            float x;
            float y;
            reader.Float(&x);
            reader.Float(&y);
            // Both positions are set, otherwise the first births would be spread along a line from
            // the old position to this one.
            location = prevLocation = psVector(x, y);
            break;
        }
        case 2: {
            int32_t length;
            if (!reader.Int(&length) || length < 0 || static_cast<size_t>(length) > reader.Left())
                return;
            // The payload is passed over by its own length, which was checked against the bytes
            // left.
            reader.Skip(static_cast<size_t>(length));
            break;
        }
        case 3:
            if (!ReadPoints(reader, &clipPolygon))
                return;
            break;
        case 4:
            if (!ReadPoints(reader, &pathPoints))
                return;
            break;
        case 5: {
            if (!reader.Float(&pathTime))
                return;
            int32_t mode;
            if (!reader.Int(&mode))
                return;
            pathMode = mode;
            break;
        }
        default:
            break;  // unknown: the next byte is read as a tag
        }
    }
}

void psParticleSystem::FireAt(float x, float y)
{
    // Stopping first matters: with age at -2, MoveTo puts prevLocation on the new point too, so no
    // trail is drawn from the old place. Particles already alive carry on.
    Stop(false);
    MoveTo(x, y, false);
    Fire();
}

void psParticleSystem::Fire()
{
    // Step advances only an age of zero or more, so -1 stays put and the emitter never runs out.
    age = info.lifetime == -1 ? -1 : 0;
    updateResidue = 0;
}

// Without killParticles only the births end; Step goes on moving and ageing the living particles
// until their time is up.
void psParticleSystem::Stop(bool killParticles)
{
    age = -2;
    if (killParticles)
        particlesAlive = 0;
}

void psParticleSystem::MoveTo(float x, float y, bool moveParticles)
{
    if (moveParticles) {
        // Emitter, trail start and particles shift by the same amount, so the picture moves as a
        // whole.
        const psVector shift(x - location.x, y - location.y);
        for (int i = 0; i < particlesAlive; ++i)
            particles[i].location += shift;
        prevLocation += shift;
    } else {
        // A running emitter remembers where it was, and the next Step spreads its births along the
        // way; a stopped one simply jumps.
        prevLocation = age == -2 ? psVector(x, y) : location;
    }
    location = psVector(x, y);
}

void psParticleSystem::Update(float seconds)
{
    if (updateSpeed == 0) {
        Step(seconds);
        return;
    }
    // At most one step runs per call. With steps of 0.02 and a call of 0.05, one step is made and
    // about 0.01 is carried over.
    updateResidue += seconds;
    if (updateResidue >= updateSpeed) {
        Step(updateSpeed);
        // Time beyond one step is dropped; a huge time is cut at once.
        if (updateResidue / updateSpeed > 1000)
            updateResidue = std::fmod(updateResidue, updateSpeed);
        while (updateResidue >= updateSpeed)
            updateResidue -= updateSpeed;
    }
}

void psParticleSystem::Step(float dt)
{
    // The end is tested before the births below, so the step that reaches the lifetime emits
    // nothing. A lifetime of 1 with steps of 0.4 emits in two steps and stops in the third.
    if (age >= 0) {
        age += dt;
        if (age >= info.lifetime)
            age = -2;
    }

    for (int i = 0; i < particlesAlive;) {
        psParticle& p = particles[i];
        p.age += dt;
        if (p.age >= p.terminalAge) {
            // Filling the gap with the last particle keeps the live ones packed, at the cost of
            // their drawing order.
            p = particles[particlesAlive - 1];
            --particlesAlive;
            continue;  // the moved particle is processed in this slot
        }
        psVector radial = (p.location - location).Normalize();
        // The radial direction turned by a quarter: (1,0) becomes (0,1).
        const psVector tangential(-radial.y, radial.x);
        p.velocity += (radial * p.radialAccel + tangential * p.tangentialAccel) * dt;
        p.velocity.y += p.gravity * dt;
        // Velocity is in pixels per step, so dt is left out here, while the accelerations and
        // deltas are per second.
        p.location += p.velocity;
        p.spin += p.spinDelta * dt;
        p.size += p.sizeDelta * dt;
        p.color += p.colorDelta * dt;
        ++i;
    }

    if (age != -2) {
        // The fraction of a birth is carried to the next step. At 50 per second and a dt of 0.03,
        // 1.5 gives one birth and leaves 0.5; the next step then has 2.0 and makes two.
        const float needed = static_cast<float>(info.emission) * dt + emissionResidue;
        const float whole = needed > 0 ? std::floor(needed) : 0;
        emissionResidue = std::isfinite(needed) ? needed - whole : 0;
        // Births beyond the free slots are lost anyway.
        const int count = whole >= kMaxParticles ? kMaxParticles : static_cast<int>(whole);
        const psParticleSystemInfo& in = info;
        for (int k = 0; k < count && particlesAlive < kMaxParticles; ++k) {
            psParticle& p = particles[particlesAlive];
            p.age = 0;
            p.terminalAge = Random_Float(in.lifeMin, in.lifeMax);
            // A random point on the way travelled since the last step, so a fast emitter leaves an
            // even trail and not clumps.
            p.location = prevLocation + (location - prevLocation) * Random_Float(0, 1);
            p.location.x += Random_Float(-2, 2);
            p.location.y += Random_Float(-2, 2);
            // The quarter turn makes direction 0 point up, as y grows downwards. The spread is
            // centred: a spread of 1 gives -0.5 to +0.5 around the direction.
            float angle = in.direction - kPi / 2 + Random_Float(0, in.spread) - in.spread / 2;
            // Adds the direction back towards the previous position; its quarter turn cancels the
            // one taken off above.
            if (in.relative)
                angle += (prevLocation - location).Angle() + kPi / 2;
            p.velocity = psVector(std::cos(angle), std::sin(angle)) * Random_Float(in.speedMin, in.speedMax);
            p.gravity = Random_Float(in.gravityMin, in.gravityMax);
            p.radialAccel = Random_Float(in.radialMin, in.radialMax);
            p.tangentialAccel = Random_Float(in.tangentialMin, in.tangentialMax);
            // The variation says how far towards the end value a start may lie: from 1 to 3 with
            // 0.5, the size starts between 1 and 2.
            p.size = Random_Float(in.sizeStart, in.sizeStart + (in.sizeEnd - in.sizeStart) * in.sizeVar);
            // Needs the size and terminalAge drawn above. A start of 1.5, an end of 3 and a life
            // of 3 seconds give 0.5 per second, which arrives at 3 as the particle dies.
            p.sizeDelta = (in.sizeEnd - p.size) / p.terminalAge;
            p.spin = Random_Float(in.spinStart, in.spinStart + (in.spinEnd - in.spinStart) * in.spinVar);
            p.spinDelta = (in.spinEnd - p.spin) / p.terminalAge;
            // Each channel gets its own random draw, so the hue varies too, not just the
            // brightness; alpha has a variation of its own.
            p.color.r = Random_Float(in.colorStart.r, in.colorStart.r + (in.colorEnd.r - in.colorStart.r) * in.colorVar);
            p.color.g = Random_Float(in.colorStart.g, in.colorStart.g + (in.colorEnd.g - in.colorStart.g) * in.colorVar);
            p.color.b = Random_Float(in.colorStart.b, in.colorStart.b + (in.colorEnd.b - in.colorStart.b) * in.colorVar);
            p.color.a = Random_Float(in.colorStart.a, in.colorStart.a + (in.colorEnd.a - in.colorStart.a) * in.alphaVar);
            p.colorDelta = psColor((in.colorEnd.r - p.color.r) / p.terminalAge, (in.colorEnd.g - p.color.g) / p.terminalAge,
                                   (in.colorEnd.b - p.color.b) / p.terminalAge, (in.colorEnd.a - p.color.a) / p.terminalAge);
            ++particlesAlive;
        }
    }
    // Closes the travelled stretch; without this an emitter at rest would go on spreading births
    // over its last move.
    prevLocation = location;
}

// Counts how often the outline winds around the point; any count but zero is inside, whichever way
// the points run. For the square (0,0), (10,0), (10,10), (0,10) and the point (5,5), only the edge
// at x 10 counts, giving 1.
bool psParticleSystem::InsideClip(int x, int y) const
{
    // The polygon closed by its first point again.
    const size_t n = clipPolygon.size();
    int winding = 0;
    for (size_t i = 0; i < n; ++i) {
        const Talvo::TPoint<int>& a = clipPolygon[i];
        const Talvo::TPoint<int>& b = clipPolygon[(i + 1) % n];
        // One end of the edge is included and the other is not, so a corner exactly level with the
        // point is not counted twice.
        if (a.mY <= y) {
            if (b.mY > y && IsLeft(a, b, x, y) > 0)
                ++winding;
        } else if (b.mY <= y && IsLeft(a, b, x, y) < 0) {
            --winding;
        }
    }
    return winding != 0;
}

void psParticleSystem::Render(Talvo::Graphics* g)
{
    Talvo::Image* image = info.image;
    if (image == nullptr || g == nullptr)
        return;
    const int          oldMode = g->GetDrawMode();
    const Talvo::Color oldColor = g->GetColor();
    g->SetDrawMode(additive ? 1 : 0);
    g->SetColorizeImages(true);
    // Fewer than three points enclose no area, so the particles are then drawn unclipped.
    const bool clipped = clipPolygon.size() >= 3;
    const bool with3D = Talvo::gTalvoAppBase != nullptr && Talvo::gTalvoAppBase->Is3DAccelerated();
    const float width = static_cast<float>(image->mWidth);
    const float height = static_cast<float>(image->mHeight);
    Talvo::Transform transform;
    for (int i = 0; i < particlesAlive; ++i) {
        const psParticle& p = particles[i];
        if (!Drawable(p))
            continue;
        if (clipped && !InsideClip(ToPixel(p.location.x), ToPixel(p.location.y)))
            continue;
        // Goes through the packed form because that cuts each channel to 0..255; the deltas can
        // carry a colour outside its range.
        const uint32_t hw = p.color.GetHWColor();
        g->SetColor(Talvo::Color(static_cast<int>((hw >> 16) & 0xFF), static_cast<int>((hw >> 8) & 0xFF),
                                 static_cast<int>(hw & 0xFF), static_cast<int>(hw >> 24)));
        // Without 3D, additive particles are drawn as plain stretched images, centred but without
        // their spin. A 64-pixel-wide image at size 0.5 is 32 wide and starts 16 left of the
        // location.
        if (!with3D && additive) {
            const float w = p.size * width;
            const float h = p.size * height;
            g->DrawImage(image, ToPixel(p.location.x - w / 2), ToPixel(p.location.y - h / 2), ToPixel(w), ToPixel(h));
            continue;
        }
        // One transform serves all the particles, so the previous one's rotation and scale must be
        // cleared first.
        transform.Reset();
        transform.RotateRad(p.spin * p.age);
        transform.Scale(p.size, p.size);
        if (with3D)
            g->DrawImageTransformF(image, transform, p.location.x, p.location.y);
        else
            g->DrawImageTransform(image, transform, p.location.x, p.location.y);
    }
    g->SetColor(oldColor);
    g->SetDrawMode(oldMode);
    g->SetColorizeImages(false);
}

} // namespace PSys
