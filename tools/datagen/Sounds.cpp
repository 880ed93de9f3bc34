/*
 * Synthesizes sound effects from code and writes each as a mono 16-bit WAV file. WriteSound looks
 * up a recipe by string id and runs it on an empty buffer of doubles with a random source seeded
 * from that id. The recipe mixes tones and noise into the buffer, Finish fades, normalises and
 * quantises it, and WriteWav adds the header and saves it. The generators add to what is already
 * there and grow the buffer as needed, so layers may overlap freely.
 */
#include "tools/datagen/Sounds.h"

#include "tools/datagen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

namespace DataGen {

namespace {

// Samples per second, used both for turning seconds into indices and in the WAV header. Nothing
// above half of it, 11025 Hz, can be represented: the highest partial in the table, the fourth
// harmonic of Note(31), is about 10548 Hz, so a lower rate would alias it.
constexpr int kRate = 22050;

using Samples = std::vector<double>;

// Recipes assign the result to their buffer, which discards anything mixed before, so this has to
// come first in a recipe. It sets a minimum length only, since a later layer that runs past the
// end still extends the buffer.
Samples Silence(double seconds)
{
    return Samples(static_cast<size_t>(seconds * kRate), 0.0);
}

/// Adds a tone with an exponential decay (and a short attack) at start.
void AddTone(Samples& s, double start, double freq, double length, double gain, double decay, double bend = 0.0,
             int harmonics = 3)
{
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    // Grows but never shrinks, keeping earlier layers. A tone at 0.3 s lasting 0.25 s starts at
    // sample 6615 and covers 5512 samples, so the buffer becomes at least 12127 long.
    if (s.size() < from + n)
        s.resize(from + n, 0.0);
    // The phase is summed sample by sample because the frequency may glide. Computing sin(2 * pi *
    // f * t) with a changing f would bend the pitch twice as far as asked.
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch moves linearly from freq to freq * (1 + bend): 500 Hz with a bend of -0.6 ends
        // at 200 Hz.
        const double f = freq * (1.0 + bend * t / length);
        phase += 2 * M_PI * f / kRate;
        double v = 0;
        // Harmonic h has amplitude 1/h², so three harmonics weigh 1, 1/4 and 1/9. Being multiples
        // of one phase, they stay in tune during a glide.
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin(phase * h) / (h * h);
        // The ramp takes 4 ms, about 88 samples, so a tone starting in the middle of the buffer
        // enters without a click.
        const double attack = std::min(1.0, t / 0.004);
        // decay is a rate per second: at 90 the level falls to 1/e in about 11 ms, and at 0 the
        // tone holds its level.
        s[from + i] += gain * v * attack * std::exp(-t * decay);
    }
}

/// Adds filtered noise: low-passed by a one-pole filter of the given
/// smoothing (0 bright .. 0.99 dull), with a decay.
void AddNoise(Samples& s, Random& rnd, double start, double length, double gain, double decay, double smooth)
{
    const size_t from = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    if (s.size() < from + n)
        s.resize(from + n, 0.0);
    double y = 0;
    // One random value is drawn per sample, so changing the length of a noise layer also changes
    // the noise of the layers after it in the same recipe.
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // With smooth at 0 the raw noise passes through; at 0.97 each new value contributes only
        // 3%. Stronger smoothing therefore also makes the noise quieter at the same gain.
        y = smooth * y + (1 - smooth) * (rnd.Unit() * 2 - 1);
        const double attack = std::min(1.0, t / 0.003);
        s[from + i] += gain * y * attack * std::exp(-t * decay);
    }
}

void Click(Samples& s, Random& rnd, double start, double freq)
{
    AddTone(s, start, freq, 0.05, 0.6, 90);
    AddNoise(s, rnd, start, 0.02, 0.4, 200, 0.3);
}

// The pitch drops by 30% over the hit. gain scales tone and noise together, so their balance stays
// the same at any strength.
void Knock(Samples& s, Random& rnd, double start, double freq, double gain)
{
    AddTone(s, start, freq, 0.18, gain, 30, -0.3, 2);
    AddNoise(s, rnd, start, 0.06, gain * 0.6, 80, 0.6);
}

// The decay rates are divided by length, so a boom of any length dies to about the same level:
// exp(-4.5), near 1%, for the noise. The tone slides from 60 Hz down to 30 Hz.
void Boom(Samples& s, Random& rnd, double start, double length, double gain)
{
    AddNoise(s, rnd, start, length, gain, 4.5 / length, 0.92);
    AddTone(s, start, 60, length, gain * 0.8, 5 / length, -0.5, 2);
}

// Notes start step seconds apart but ring for 0.6 s each, so they overlap when step is shorter
// than that. Four notes at a step of 0.18 last 0.54 + 0.6 = 1.14 s.
void Chime(Samples& s, double start, const std::vector<double>& notes, double step, double gain)
{
    for (size_t i = 0; i < notes.size(); ++i)
        AddTone(s, start + i * step, notes[i], 0.6, gain, 6, 0, 4);
}

// Equal temperament: 12 semitones double the frequency, so Note(12) is 880 Hz and Note(3) about
// 523 Hz. Negative values go below A4.
double Note(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

/// Fades both ends (no click), then scales the peak to 0.8.
std::vector<int16_t> Finish(Samples s, bool loop)
{
    // The fade is 441 samples (20 ms) for loops and 110 (5 ms) otherwise. The cap of a quarter of
    // the length keeps the two fades from overlapping, and under four samples it gives 0, so the
    // loop with its division is skipped.
    const size_t fade = std::min<size_t>(s.size() / 4, loop ? kRate / 50 : kRate / 200);
    for (size_t i = 0; i < fade; ++i) {
        // The gain starts at 0, so the first and last samples become exactly zero and a loop joins
        // without a jump.
        const double g = static_cast<double>(i) / fade;
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    // Measured after the fades and over the whole mix. Gains in a recipe therefore set only the
    // balance between its layers; scaling them all alike leaves the output as loud as before.
    double peak = 0;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    // An all-zero buffer has no peak to divide by and stays silent.
    const double scale = peak > 0 ? 0.8 / peak : 0;
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(s[i] * scale, -1.0, 1.0) * 32767));
    return out;
}

// Bytes are written lowest first, as WAV requires, whatever the byte order of the host.
void Put32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& b, uint16_t v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples)
{
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::string b = "RIFF";
    // The RIFF size leaves out its own 8-byte preamble: 36 header bytes follow it before the
    // samples. One second has 44100 data bytes, a size field of 44136 and a file of 44144 bytes.
    Put32(b, 36 + dataSize);
    // The trailing space belongs to the four-character chunk id.
    b += "WAVEfmt ";
    Put32(b, 16);
    // Format 1 is plain PCM, followed by one channel. The byte rate, the block size of 2 and the
    // 16 bits below all depend on this layout and must change with it.
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, kRate);
    Put32(b, kRate * 2);
    Put16(b, 2);
    Put16(b, 16);
    b += "data";
    Put32(b, dataSize);
    // The cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (int16_t v : samples)
        Put16(b, static_cast<uint16_t>(v));
    // Binary mode keeps bytes equal to a newline from being translated on Windows. The directory
    // must already exist; if opening fails, the write does nothing and the stream state returns
    // false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

using Recipe = std::function<void(Samples&, Random&)>;

struct Sound {
    // Receives an empty buffer and must leave at least one sample in it, or WriteSound reports an
    // error.
    Recipe mMake;
    bool   mLoop = false;  // played looping: the ends are faded longer
};

const std::map<std::string, Sound>& Recipes()
{
    // Built once, on the first call. Rows without a trailing true are one-shot sounds. If an id
    // appears twice, the map keeps the first row and silently drops the other.
    static const std::map<std::string, Sound> recipes = {
        {"SOUND_HALDEBORN_LOGO", {[](Samples& s, Random& r) { Chime(s, 0, {Note(-9), Note(-5), Note(-2), Note(3)}, 0.18, 0.5); AddNoise(s, r, 0, 0.8, 0.05, 3, 0.95); }}},
        {"SOUND_ADD_UPGRADE", {[](Samples& s, Random&) { Chime(s, 0, {Note(3), Note(7), Note(10), Note(15)}, 0.07, 0.5); }}},
        {"SOUND_COMBO_COMBO_1", {[](Samples& s, Random&) { Chime(s, 0, {Note(0), Note(4), Note(7)}, 0.06, 0.5); }}},
        {"SOUND_COMBO_COMBO_2", {[](Samples& s, Random&) { Chime(s, 0, {Note(2), Note(6), Note(9), Note(14)}, 0.06, 0.5); }}},
        {"SOUND_COMBO_CHAIN_1", {[](Samples& s, Random&) { Chime(s, 0, {Note(0), Note(7)}, 0.08, 0.5); }}},
        {"SOUND_COMBO_CHAIN_2", {[](Samples& s, Random&) { Chime(s, 0, {Note(2), Note(9)}, 0.08, 0.5); }}},
        {"SOUND_COMBO_CHAIN_3", {[](Samples& s, Random&) { Chime(s, 0, {Note(4), Note(11)}, 0.08, 0.5); }}},
        {"SOUND_COMBO_CHAIN_4", {[](Samples& s, Random&) { Chime(s, 0, {Note(5), Note(12), Note(17)}, 0.08, 0.5); }}},
        {"SOUND_COMBO_CLEAR", {[](Samples& s, Random& r) { Chime(s, 0, {Note(0), Note(4), Note(7), Note(12), Note(16)}, 0.08, 0.45); AddNoise(s, r, 0, 0.5, 0.08, 5, 0.2); }}},
        {"SOUND_COMBO_ALL_DIMONDS", {[](Samples& s, Random&) { Chime(s, 0, {Note(12), Note(16), Note(19), Note(24), Note(28)}, 0.05, 0.4); }}},
        {"SOUND_NEW_HOUSE", {[](Samples& s, Random& r) { Knock(s, r, 0, 180, 0.6); Knock(s, r, 0.15, 160, 0.6); Chime(s, 0.3, {Note(0), Note(4), Note(7)}, 0.1, 0.45); }}},
        {"SOUND_NEW_UPGRADE", {[](Samples& s, Random&) { Chime(s, 0, {Note(-5), Note(0), Note(4), Note(7)}, 0.09, 0.5); }}},
        {"SOUND_NEW_TROPHY", {[](Samples& s, Random&) { Chime(s, 0, {Note(0), Note(7), Note(12), Note(16), Note(19), Note(24)}, 0.09, 0.45); }}},
        {"SOUND_LEVEL_COMPLETE", {[](Samples& s, Random&) { Chime(s, 0, {Note(-12), Note(-5), Note(0), Note(4), Note(7), Note(12)}, 0.12, 0.45); }}},
        {"SOUND_GAME_WARNING_BIT", {[](Samples& s, Random&) { AddTone(s, 0, 220, 0.25, 0.6, 4, 0, 5); AddTone(s, 0.3, 196, 0.25, 0.6, 4, 0, 5); }, true}},
        {"SOUND_BALL_COLLIDE", {[](Samples& s, Random& r) { Knock(s, r, 0, 520, 0.8); }}},
        {"SOUND_BALL_HIT", {[](Samples& s, Random& r) { Knock(s, r, 0, 380, 0.9); }}},
        {"SOUND_BALL_OFF_SCREEN", {[](Samples& s, Random&) { AddTone(s, 0, 500, 0.35, 0.5, 6, -0.6, 2); }}},
        {"SOUND_BALL_SHOOT", {[](Samples& s, Random& r) { AddNoise(s, r, 0, 0.18, 0.7, 20, 0.5); AddTone(s, 0, 300, 0.15, 0.4, 20, 1.0, 2); }}},
        {"SOUND_BALLS_ROLL", {[](Samples& s, Random& r) { s = Silence(1.0); AddNoise(s, r, 0, 1.0, 0.8, 0, 0.97); for (int i = 0; i < 12; ++i) Knock(s, r, i / 12.0, 90 + (i % 3) * 15, 0.15); }, true}},
        {"SOUND_BALL_TAKE", {[](Samples& s, Random& r) { AddTone(s, 0, 260, 0.18, 0.6, 15, 0.8, 2); Click(s, r, 0.12, 900); }}},
        {"SOUND_CLOSE_WINDOW", {[](Samples& s, Random& r) { AddNoise(s, r, 0, 0.2, 0.5, 15, 0.85); Knock(s, r, 0.15, 140, 0.5); }}},
        {"SOUND_COLLECT_ADD_PROGRESS", {[](Samples& s, Random&) { AddTone(s, 0, 600, 0.25, 0.5, 10, 1.0, 3); }}},
        {"SOUND_COLLECT_BOMB", {[](Samples& s, Random& r) { Chime(s, 0, {Note(-2), Note(2)}, 0.06, 0.5); Boom(s, r, 0.1, 0.3, 0.3); }}},
        {"SOUND_COLLECT_BULLET", {[](Samples& s, Random&) { Chime(s, 0, {Note(5), Note(10)}, 0.05, 0.5); }}},
        {"SOUND_COLLECT_GEM", {[](Samples& s, Random&) { Chime(s, 0, {Note(19), Note(24), Note(31)}, 0.04, 0.45); }}},
        {"SOUND_COLLECT_STOP", {[](Samples& s, Random&) { Chime(s, 0, {Note(7), Note(0)}, 0.08, 0.5); }}},
        {"SOUND_COLLECT_SPEAR", {[](Samples& s, Random& r) { Chime(s, 0, {Note(4), Note(11)}, 0.05, 0.5); AddNoise(s, r, 0, 0.15, 0.2, 20, 0.1); }}},
        {"SOUND_CURS_OVER_BUTTON", {[](Samples& s, Random& r) { Click(s, r, 0, 1500); }}},
        {"SOUND_CURS_PRESS_BUTTON", {[](Samples& s, Random& r) { Click(s, r, 0, 700); Knock(s, r, 0.01, 220, 0.4); }}},
        {"SOUND_MAP_STEP_NEW_LAND", {[](Samples& s, Random& r) { for (int i = 0; i < 4; ++i) Knock(s, r, i * 0.18, 150, 0.5); Chime(s, 0.75, {Note(0), Note(7), Note(12)}, 0.1, 0.45); }}},
        {"SOUND_MATCH_BIG", {[](Samples& s, Random& r) { Boom(s, r, 0, 0.5, 0.6); Chime(s, 0, {Note(0), Note(7)}, 0.05, 0.3); }}},
        {"SOUND_MATCH_GREAT", {[](Samples& s, Random& r) { Boom(s, r, 0, 0.7, 0.7); Chime(s, 0, {Note(0), Note(4), Note(7)}, 0.05, 0.3); }}},
        {"SOUND_MATCH_NORMAL", {[](Samples& s, Random& r) { Boom(s, r, 0, 0.35, 0.5); Knock(s, r, 0, 300, 0.4); }}},
        {"SOUND_POWERUP_SHOW", {[](Samples& s, Random&) { AddTone(s, 0, 400, 0.4, 0.5, 5, 1.5, 3); }}},
        {"SOUND_POWERUP_SHOW_ALT", {[](Samples& s, Random&) { AddTone(s, 0, 500, 0.4, 0.5, 5, 1.2, 4); }}},
        {"SOUND_PROGRESS_BAR_FULL", {[](Samples& s, Random&) { Chime(s, 0, {Note(0), Note(4), Note(7), Note(12)}, 0.05, 0.5); }}},
        {"SOUND_PUSHER_CRUSH", {[](Samples& s, Random& r) { Boom(s, r, 0, 0.5, 0.6); AddNoise(s, r, 0, 0.3, 0.4, 10, 0.4); }}},
        {"SOUND_ROCK_HIT", {[](Samples& s, Random& r) { Knock(s, r, 0, 120, 0.9); AddNoise(s, r, 0.02, 0.3, 0.3, 12, 0.7); }}},
        {"SOUND_ROCK_PULL", {[](Samples& s, Random& r) { AddNoise(s, r, 0, 0.6, 0.6, 3, 0.95); AddTone(s, 0, 80, 0.6, 0.4, 3, 0.3, 2); }}},
        {"SOUND_SCREEN_SHAKE", {[](Samples& s, Random& r) { s = Silence(1.0); AddNoise(s, r, 0, 1.0, 0.9, 0.5, 0.985); }, true}},
        {"SOUND_SCREEN_SWAP", {[](Samples& s, Random& r) { AddNoise(s, r, 0, 0.4, 0.6, 6, 0.8); AddTone(s, 0, 200, 0.4, 0.2, 6, 1.0, 1); }}},
        {"SOUND_USE_BOMB", {[](Samples& s, Random& r) { Boom(s, r, 0, 0.8, 0.9); }}},
        {"SOUND_USE_BULLET", {[](Samples& s, Random& r) { AddNoise(s, r, 0, 0.5, 0.7, 6, 0.0); AddTone(s, 0, 1200, 0.4, 0.3, 8, -0.8, 2); }}},
        {"SOUND_CHAIN_PROGRESS", {[](Samples& s, Random&) { AddTone(s, 0, Note(7), 0.15, 0.5, 12, 0, 3); }}},
        {"SOUND_PTERANODON_SHOUT", {[](Samples& s, Random& r) { AddTone(s, 0, 900, 0.6, 0.6, 3, -0.5, 6); AddNoise(s, r, 0, 0.6, 0.15, 3, 0.3); }}},
        {"SOUND_STAT_SHOW", {[](Samples& s, Random& r) { Click(s, r, 0, 1100); Chime(s, 0.03, {Note(12)}, 0.05, 0.3); }}},
        {"SOUND_ARMAGEDON_DROP", {[](Samples& s, Random& r) { AddTone(s, 0, 1400, 0.7, 0.4, 1.5, -0.9, 2); Boom(s, r, 0.6, 0.6, 0.8); }}},
        {"SOUND_COLLECT_ARMAGEDON", {[](Samples& s, Random& r) { Chime(s, 0, {Note(-12), Note(-9), Note(-5)}, 0.08, 0.5); Boom(s, r, 0.1, 0.4, 0.3); }}},
        {"SOUND_COLLECT_PAINT", {[](Samples& s, Random&) { Chime(s, 0, {Note(0), Note(3), Note(7), Note(10)}, 0.05, 0.45); }}},
        {"SOUND_SYMBOL_HIT", {[](Samples& s, Random& r) { Knock(s, r, 0, 260, 0.7); Chime(s, 0.02, {Note(14)}, 0.05, 0.3); }}},
        {"SOUND_USE_PAINT", {[](Samples& s, Random& r) { AddNoise(s, r, 0, 0.5, 0.6, 5, 0.7); Chime(s, 0.05, {Note(7), Note(12)}, 0.07, 0.25); }}},
        {"SOUND_USE_SPEAR", {[](Samples& s, Random& r) { AddNoise(s, r, 0, 0.3, 0.8, 10, 0.2); AddTone(s, 0, 700, 0.25, 0.3, 12, 0.6, 2); }}},
        {"SOUND_SPEAR_HIT", {[](Samples& s, Random& r) { Knock(s, r, 0, 420, 0.9); AddNoise(s, r, 0, 0.1, 0.3, 30, 0.1); }}},
        {"SOUND_MONOLIT_SHOW", {[](Samples& s, Random& r) { AddNoise(s, r, 0, 0.8, 0.6, 2.5, 0.96); AddTone(s, 0, 110, 0.8, 0.4, 2.5, 0.4, 3); }}},
        {"SOUND_MONOLIT_HIDE", {[](Samples& s, Random& r) { AddNoise(s, r, 0, 0.8, 0.6, 2.5, 0.96); AddTone(s, 0, 150, 0.8, 0.4, 2.5, -0.4, 3); }}},
        {"SOUND_LIGHT_BUZZ", {[](Samples& s, Random& r) { s = Silence(0.6); AddTone(s, 0, 120, 0.6, 0.5, 0, 0, 8); AddNoise(s, r, 0, 0.6, 0.2, 0, 0.1); }, true}},
        {"SOUND_ROLL_OUT", {[](Samples& s, Random& r) { s = Silence(1.0); AddNoise(s, r, 0, 1.0, 0.8, 0, 0.975); AddTone(s, 0, 70, 1.0, 0.3, 0, 0, 2); }, true}},
    };
    return recipes;
}

} // namespace

// Returns false on an unknown id, an empty result or a failed write, and only then sets *error, so
// error must not be null.
bool WriteSound(const std::string& stringId, const std::string& path, std::string* error)
{
    const auto& recipes = Recipes();
    const auto it = recipes.find(stringId);
    if (it == recipes.end()) {
        *error = stringId + ": no sound recipe";
        return false;
    }
    // Each sound has its own seed, from its name, so recipes do not share noise.
    uint32_t seed = 2166136261u;
    // This is the 32-bit FNV-1a hash, relying on unsigned wraparound. The seed depends on the id
    // alone, so renaming a sound changes its noise. The cast to uint8_t avoids sign extension
    // where char is signed.
    for (char c : stringId)
        seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    Random rnd(seed);
    Samples s;
    it->second.mMake(s, rnd);
    // Checked before writing, so a recipe that adds nothing does not leave a WAV file holding only
    // a header.
    if (s.empty()) {
        *error = stringId + ": empty sound";
        return false;
    }
    if (!WriteWav(path, Finish(std::move(s), it->second.mLoop))) {
        *error = path + ": not written";
        return false;
    }
    return true;
}

} // namespace DataGen
