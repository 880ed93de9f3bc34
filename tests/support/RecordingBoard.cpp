/*
 * Turns each effect call on the board into one line of text, so that a test can compare strings.
 * The overrides hold no logic: they convert plain arguments with the N overloads and pass them to
 * Add, which joins them and appends the line to mCalls. CallsOf later filters that list by name.
 * Lines stay in call order, and nothing here clears them.
 */
#include "tests/support/RecordingBoard.h"

#include <sstream>

namespace TalvoTest {

namespace {

std::string N(int v) { return std::to_string(v); }
std::string N(bool v) { return v ? "1" : "0"; }
// Default stream formatting keeps six significant digits, so 1234567 becomes 1.23457e+06 and
// values that differ only past the sixth digit read the same. A whole value has no decimal point:
// 2.0 gives 2, just as the int does.
std::string N(float v)
{
    std::ostringstream out;
    out << v;  // shortest form: 0.1, 2, 1.5
    return out.str();
}

} // namespace

// Without arguments the line is the bare name with no trailing blank. CallsOf relies on the blank
// before the first argument to find where the name ends.
void RecordingBoard::Add(const std::string& name, const std::vector<std::string>& args)
{
    std::string line = name;
    for (std::size_t i = 0; i < args.size(); ++i)
        line += (i == 0 ? " " : ",") + args[i];
    mCalls.push_back(line);
}

// A plain prefix test would let EmitDust return the EmitDust2 lines too, so the character after
// the prefix counts as well. A line shorter than name already fails the compare, which keeps the
// index in range.
std::vector<std::string> RecordingBoard::CallsOf(const std::string& name) const
{
    std::vector<std::string> found;
    for (const std::string& call : mCalls)
        if (call.compare(0, name.size(), name) == 0 && (call.size() == name.size() || call[name.size()] == ' '))
            found.push_back(call);
    return found;
}

void RecordingBoard::EmitBallExlosion(int x, int y, int c) { Add("EmitBallExlosion", {N(x), N(y), N(c)}); }
void RecordingBoard::EmitDust(int x, int y, int s, float scale, bool rocks, int n)
{
    Add("EmitDust", {N(x), N(y), N(s), N(scale), N(rocks), N(n)});
}
void RecordingBoard::EmitDust2(int x, int y, int s, float scale) { Add("EmitDust2", {N(x), N(y), N(s), N(scale)}); }
void RecordingBoard::EmitHidingCloud(int x, int y, int s, float gravity, float scale)
{
    Add("EmitHidingCloud", {N(x), N(y), N(s), N(gravity), N(scale)});
}
void RecordingBoard::EmitColoredCloud(int x, int y, int s, float gravity, float scale, int c)
{
    Add("EmitColoredCloud", {N(x), N(y), N(s), N(gravity), N(scale), N(c)});
}
void RecordingBoard::EmitGlare(int x, int y, int s) { Add("EmitGlare", {N(x), N(y), N(s)}); }
void RecordingBoard::EmitLightning(int x, int y, int s) { Add("EmitLightning", {N(x), N(y), N(s)}); }
// The points pointer is left out, so the line holds five values, with i directly after s.
void RecordingBoard::EmitPusher(int x, int y, int s, Talvo::TPoint<double>* /*points*/, int i, float angle)
{
    Add("EmitPusher", {N(x), N(y), N(s), N(i), N(angle)});
}
void RecordingBoard::EmitSpearParticles(float x, float y, int s, int n)
{
    Add("EmitSpearParticles", {N(x), N(y), N(s), N(n)});
}
void RecordingBoard::EmitStarDust(int x, int y, int s, float gravity, float scale, bool scatter)
{
    Add("EmitStarDust", {N(x), N(y), N(s), N(gravity), N(scale), N(scatter)});
}
// Shares its name with the overload without gem, so CallsOf returns both kinds; seven values
// instead of six mark this one.
void RecordingBoard::EmitStarDust(int x, int y, int s, float gravity, float scale, bool scatter, int gem)
{
    Add("EmitStarDust", {N(x), N(y), N(s), N(gravity), N(scale), N(scatter), N(gem)});
}
void RecordingBoard::EmitRingOfFire(int x, int y, int s, float scale, int life)
{
    Add("EmitRingOfFire", {N(x), N(y), N(s), N(scale), N(life)});
}
void RecordingBoard::EmitFireParticles(int x, int y, int s, int n) { Add("EmitFireParticles", {N(x), N(y), N(s), N(n)}); }
void RecordingBoard::EmitCloudParticles(float x, float y, int image, int s, int n)
{
    Add("EmitCloudParticles", {N(x), N(y), N(image), N(s), N(n)});
}
void RecordingBoard::EmitFlash1(int x, int y, int s, float scale) { Add("EmitFlash1", {N(x), N(y), N(s), N(scale)}); }
void RecordingBoard::EmitMeteorDust(int x, int y, int s, int n) { Add("EmitMeteorDust", {N(x), N(y), N(s), N(n)}); }
void RecordingBoard::EmitRocks(int x, int y, int s, int c) { Add("EmitRocks", {N(x), N(y), N(s), N(c)}); }
void RecordingBoard::EmitSmallRocks(int x, int y, int s, int c) { Add("EmitSmallRocks", {N(x), N(y), N(s), N(c)}); }
void RecordingBoard::EmitVerySmallRocks(int x, int y, int s, int c)
{
    Add("EmitVerySmallRocks", {N(x), N(y), N(s), N(c)});
}
void RecordingBoard::EmitStrikeParticles(float x, float y, bool big) { Add("EmitStrikeParticles", {N(x), N(y), N(big)}); }
void RecordingBoard::EmitFullBar() { Add("EmitFullBar", {}); }
void RecordingBoard::EmitSkullSmoke(int x, int y, bool mirror) { Add("EmitSkullSmoke", {N(x), N(y), N(mirror)}); }
// Only dt reaches the line; an address could change from run to run and spoil an expected string.
void RecordingBoard::EmitWziew(Talvo::CSkullOfDoom* /*skull*/, float dt) { Add("EmitWziew", {N(dt)}); }
void RecordingBoard::EmitPowerUp(int x, int y) { Add("EmitPowerUp", {N(x), N(y)}); }
void RecordingBoard::EmitPowerUp(int x, int y, int kind) { Add("EmitPowerUp", {N(x), N(y), N(kind)}); }
void RecordingBoard::EmitBonuses(int x, int y) { Add("EmitBonuses", {N(x), N(y)}); }
void RecordingBoard::EmitBonusCatchEffect(int x, int y, int s, float gravity, float scale, bool scatter)
{
    Add("EmitBonusCatchEffect", {N(x), N(y), N(s), N(gravity), N(scale), N(scatter)});
}
void RecordingBoard::AddComboInfo(int kind) { Add("AddComboInfo", {N(kind)}); }
void RecordingBoard::EnableEarthquake(float strength, bool add) { Add("EnableEarthquake", {N(strength), N(add)}); }

} // namespace TalvoTest
