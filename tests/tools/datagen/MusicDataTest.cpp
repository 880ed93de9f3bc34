// The generated music: every track of the game's table decodes, lasts as
// long as its use needs, and a looping track's end joins its start.

#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const char* const kTracks[18] = {
    "Jungle_Music", "Jungle_Danger", "Desert_Music", "Desert_Danger", "Ice_Music",      "Ice_Danger",
    "Swamp_Music",  "Swamp_Danger",  "Volcano_Music", "Volcano_Danger", "Bonus_Track", "Main_Menu_Music",
    "Progress_Screen", "Fanfary",    "Loose",        "New_Land",      "Level_Start",   "New_Highscore",
};

struct Decoded {
    int                rate = 0;
    int                channels = 0;
    std::vector<float> samples;  // interleaved
};

bool Decode(const std::string& file, Decoded* out)
{
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0)
        return false;
    const vorbis_info* info = ov_info(&vf, -1);
    out->rate = static_cast<int>(info->rate);
    out->channels = info->channels;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return false;
        }
        if (n == 0)
            break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out->channels; ++c)
                out->samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return true;
}

TEST(MusicDataTest, EveryTrackDecodesAndALoopsEndJoinsItsStart)
{
    for (int id = 0; id < 18; ++id) {
        const std::string name = kTracks[id];
        Decoded d;
        ASSERT_TRUE(Decode(std::string(KRAVELLA_DATA_DIR) + "/music/" + name + ".ogg", &d)) << name;
        ASSERT_EQ(d.channels, 2) << name;
        const size_t frames = d.samples.size() / 2;
        const double seconds = static_cast<double>(frames) / d.rate;
        double energy = 0, peak = 0;
        for (float s : d.samples) {
            energy += static_cast<double>(s) * s;
            peak = std::max(peak, static_cast<double>(std::fabs(s)));
        }
        EXPECT_GT(std::sqrt(energy / static_cast<double>(d.samples.size())), 0.03) << name << ": nearly silent";
        EXPECT_LE(peak, 1.0) << name << ": clips";
        if (id >= 13) {
            // Jingles play once: a few seconds, dying away into silence.
            EXPECT_TRUE(seconds > 2 && seconds < 12) << name << " lasts " << seconds << " s";
            for (size_t i = d.samples.size() - 2; i < d.samples.size(); ++i)
                EXPECT_LT(std::fabs(d.samples[i]), 0.02) << name;
            continue;
        }
        EXPECT_TRUE(seconds > 20 && seconds < 60) << name << " lasts " << seconds << " s";
        // Played on from its last frame into its first: a click would be a
        // burst of roughness (second differences) across the loop point,
        // well above that of the stretches just before and after it.
        for (size_t c = 0; c < 2; ++c) {
            std::vector<float> joined;
            for (size_t i = frames - 96; i < frames; ++i)
                joined.push_back(d.samples[2 * i + c]);
            for (size_t i = 0; i < 96; ++i)
                joined.push_back(d.samples[2 * i + c]);
            auto roughness = [&](size_t from) {
                double sum = 0;
                for (size_t i = from; i < from + 32; ++i) {
                    const double dd = joined[i + 1] - 2.0 * joined[i] + joined[i - 1];
                    sum += dd * dd;
                }
                return sum;
            };
            const double seam = roughness(80);
            const double around = std::max(roughness(16), roughness(144));
            EXPECT_LE(seam, 3 * around + 1e-4) << name << " channel " << c << ": a click at the loop point";
        }
    }
}

} // namespace
