// The game's 18 music tracks, as its track table names them, through the
// music library's own stream player: each opens, plays and, looping, runs
// on past its end into its start without a gap; played once, it stops.
#include "game/app/GameApp.h"
#include "talvoappframework/sound/bass/BassStream.h"
#include "talvoappframework/sound/bass/bass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Talvo::BassChannel;
using Talvo::BassStream;
using Talvo::GameApp;

constexpr int kOutputRate = 44100;
constexpr int kFirstJingle = 13;  // the tracks from here on are played once

TEST(MusicPlayTest, EveryTrackOfTheTableLoopsWithoutAGapOrEndsWhenPlayedOnce)
{
    for (int track = 0; track < GameApp::kMusicTracks; ++track) {
        const std::string file = std::string(KRAVELLA_DATA_DIR) + "/" + GameApp::kMusicFiles[track];
        std::unique_ptr<BassStream> stream = BassStream::Open(file, kOutputRate);
        ASSERT_NE(stream, nullptr) << file << " does not open";
        const uint64_t length = stream->GetLength();
        ASSERT_GT(length, 0u) << file;
        // Under a second before the end for every track up to a minute.
        const uint64_t nearEnd = length - length / 60;

        // Looping: near the end, then a second of output.
        stream->SetFlags(BASS_SAMPLE_LOOP);
        stream->Play(true);
        ASSERT_TRUE(stream->SetPosition(nearEnd)) << file;
        std::vector<int32_t> mix(2 * kOutputRate, 0);
        stream->MixInto(mix.data(), kOutputRate, 100);
        EXPECT_EQ(stream->GetState(), BassChannel::State::Playing) << file << " stopped at its loop point";
        EXPECT_LT(stream->GetPosition(), nearEnd) << file << " did not start again";
        if (track < kFirstJingle) {
            // A tune sounds throughout: no stretch of silence at the seam.
            int silent = 0, longest = 0;
            for (int i = 0; i < kOutputRate; ++i) {
                silent = mix[2 * i] == 0 && mix[2 * i + 1] == 0 ? silent + 1 : 0;
                longest = std::max(longest, silent);
            }
            EXPECT_LT(longest, 64) << file << ": a gap of " << longest << " frames at the loop point";
        }

        // Played once: it stops at its end and stays silent.
        stream->SetFlags(0);
        stream->Play(true);
        ASSERT_TRUE(stream->SetPosition(nearEnd)) << file;
        std::fill(mix.begin(), mix.end(), 0);
        stream->MixInto(mix.data(), kOutputRate, 100);
        EXPECT_EQ(stream->GetState(), BassChannel::State::Stopped) << file << " did not stop at its end";
        EXPECT_EQ(mix.back(), 0) << file;
    }
}

} // namespace
