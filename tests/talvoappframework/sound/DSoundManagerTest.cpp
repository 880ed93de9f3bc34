/*
 * Checks how the sound manager assigns sound slots and playback channels, how volume and pitch
 * reach the mixed samples, and when finished channels are taken back. The fixture tests give the
 * manager a mixer that advances only when Render is called, so a sound ends at an exact frame and
 * nothing waits on real time. A test loads a sound into a slot, asks for an instance, which
 * occupies a channel, then plays it and inspects either the channel or the rendered samples. The
 * last two tests build their own manager, one without a window and one on an output pulled by
 * hand.
 */
#include "talvoappframework/sound/DSoundManager.h"

#include "talvoappframework/sound/DSoundInstance.h"
#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/sound/macDirectSoundBuffer.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/SoundFixtures.h"
#include "tests/talvoappframework/sound/ManualAudioOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <vector>

namespace {

using Talvo::DSoundInstance;
using Talvo::DSoundManager;
using Talvo::SoundInstance;
using TalvoTest::WavBuilder;

/// A manager on a mixer the test renders, with two short WAV sounds on disk
/// under absolute names (so no cache is involved).
class DSoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = TalvoTest::MakeTempDir("sounds");
        std::vector<int16_t> ramp;
        // Source frame n holds (n + 1) * 100, from 100 to 10000, so a rendered value tells exactly
        // which frame was read. No sample is zero, so a zero in the output means silence.
        for (int i = 1; i <= 100; ++i)
            ramp.push_back(static_cast<int16_t>(i * 100));
        TalvoTest::WriteFile(mDir + "/ramp.wav", WavBuilder().Fmt(1, 1, 44100, 16).Chunk("data", TalvoTest::SampleBytes(ramp)).Bytes());
        TalvoTest::WriteFile(mDir + "/slow.wav", WavBuilder().Fmt(1, 1, 22050, 16).Chunk("data", TalvoTest::SampleBytes(ramp)).Bytes());
        mManager = std::make_unique<DSoundManager>(false, new MACDIRECTSOUND(mMixer));
    }

    std::vector<int16_t> Render(int frames)
    {
        // Output is interleaved stereo, two values per frame, so the left sample of frame n sits
        // at out[n * 2].
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        mMixer->Render(out.data(), frames);
        return out;
    }

    // A null result stays null through the cast, so callers can still test for it.
    DSoundInstance* Instance(unsigned int id)
    {
        return static_cast<DSoundInstance*>(mManager->GetSoundInstance(id));
    }

    TalvoTest::ScopedHostFakes         mHost;
    // Declared before mManager so that it is destroyed after it; the host fakes, declared first,
    // outlive both.
    std::shared_ptr<Talvo::SoundMixer> mMixer = std::make_shared<Talvo::SoundMixer>();
    std::string                        mDir;
    std::unique_ptr<DSoundManager>     mManager;
};

TEST_F(DSoundManagerTest, SlotsFillFromOppositeEnds)
{
    // Loading by name takes the highest free slot, while GetFreeSoundId below searches from 0
    // upwards. Valid slots are 0 to 255, which makes 256 the first one refused.
    EXPECT_EQ(mManager->LoadSound(mDir + "/ramp"), 255);
    EXPECT_EQ(mManager->LoadSound(mDir + "/ramp"), 255);  // not loaded twice by name
    const int id = mManager->GetFreeSoundId();
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(mManager->LoadSound(id, mDir + "/slow"));
    EXPECT_EQ(mManager->GetNumSounds(), 2);
    EXPECT_FALSE(mManager->LoadSound(256, mDir + "/ramp"));
    // A load that fails must leave the count as it was, which the next line checks.
    EXPECT_FALSE(mManager->LoadSound(1, mDir + "/missing"));
    EXPECT_EQ(mManager->GetNumSounds(), 2);
    EXPECT_FALSE(mManager->SetBaseVolume(256, 1.0));
    EXPECT_FALSE(mManager->SetBasePan(256, 0));
}

TEST_F(DSoundManagerTest, ReservedSlotIsNotHandedOutTwice)
{
    // Asking for an id also reserves it: the second call gives 1 although nothing has been loaded
    // into 0 yet.
    const int first = mManager->GetFreeSoundId();
    const int second = mManager->GetFreeSoundId();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(mManager->LoadSound(second, mDir + "/ramp"));
    EXPECT_FALSE(mManager->LoadSound(first, mDir + "/missing"));
    // A failed load frees its reservation again.
    EXPECT_EQ(mManager->GetFreeSoundId(), 0);
}

TEST_F(DSoundManagerTest, ReleasedSlotIsReusedAndKeepsItsBaseVolume)
{
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(mManager->LoadSound(mManager->GetFreeSoundId(), mDir + "/ramp"));
    // The base volume belongs to the slot and not to the loaded sound, so it must survive the
    // release and the reload. With 256 as full volume, 0.5 gives the 128 expected at the end.
    mManager->SetBaseVolume(5, 0.5);
    mManager->ReleaseSound(5);
    // An id outside the slot range is ignored and does not disturb the free slot 5.
    mManager->ReleaseSound(999);
    EXPECT_EQ(mManager->GetFreeSoundId(), 5);
    ASSERT_TRUE(mManager->LoadSound(5, mDir + "/ramp"));
    SoundInstance* instance = mManager->GetSoundInstance(5);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(static_cast<DSoundInstance*>(instance)->GetBuffer()->ChannelVolume(), 128);
}

TEST_F(DSoundManagerTest, ThirtyThirdInstanceGetsNoneUntilOneFinishes)
{
    ASSERT_TRUE(mManager->LoadSound(0, mDir + "/ramp"));
    // An id past the last slot gives null and uses up no channel, since all 32 requests below
    // still succeed.
    EXPECT_EQ(mManager->GetSoundInstance(256), nullptr);
    std::vector<SoundInstance*> instances;
    for (int i = 0; i < 32; ++i) {
        SoundInstance* instance = mManager->GetSoundInstance(0);
        ASSERT_NE(instance, nullptr) << i;
        // Channel 7 alone plays without looping and with auto-release, which makes it the only one
        // that can be reclaimed later.
        EXPECT_TRUE(instance->Play(i == 7 ? false : true, i == 7));
        instances.push_back(instance);
    }
    EXPECT_EQ(mManager->GetSoundInstance(0), nullptr);
    Render(200);  // channel 7 plays once and ends; the rest loop
    EXPECT_FALSE(instances[7]->IsPlaying());
    // Reclaimed by the channel search itself, inside the one-second window.
    DSoundInstance* next = Instance(0);
    ASSERT_NE(next, nullptr);
    // The channel is taken as soon as the instance is handed out, even though next has not been
    // played.
    EXPECT_EQ(mManager->GetSoundInstance(0), nullptr);
    // Tagging the new instance and reading the tag back by channel number proves that it landed in
    // channel 7.
    next->SetID(42);
    EXPECT_EQ(mManager->GetSoundID(7), 42);
}

TEST_F(DSoundManagerTest, UnloadedSlotGetsNoInstanceButSlot255Works)
{
    EXPECT_EQ(mManager->GetSoundInstance(3), nullptr);
    ASSERT_TRUE(mManager->LoadSound(255, mDir + "/ramp"));
    EXPECT_NE(mManager->GetSoundInstance(255), nullptr);
    // A new instance carries the id 0, and an empty channel reports -1. The instance is in channel
    // 0, so the refused request for slot 3 occupied none.
    EXPECT_EQ(mManager->GetSoundID(0), 0);
    EXPECT_EQ(mManager->GetSoundID(1), -1);
}

TEST_F(DSoundManagerTest, StopSoundAndTaggedVolumeTakeTheFirstChannelOnly)
{
    ASSERT_TRUE(mManager->LoadSound(0, mDir + "/ramp"));
    std::vector<DSoundInstance*> instances;
    for (int i = 0; i < 8; ++i) {
        instances.push_back(Instance(0));
        // Channels 2 and 7 share the tag 363; the others use their own index, so a search by tag
        // has two candidates and must stop at the first.
        instances.back()->SetID(i == 2 || i == 7 ? 363 : i);
        instances.back()->Play(true, false);
    }
    mManager->SetVolume(0.5, 363);
    EXPECT_EQ(instances[2]->GetVolume(), 0.5);
    EXPECT_EQ(instances[7]->GetVolume(), 1.0);
    mManager->StopSound(363);
    // Stopping by tag empties the channel, so instances[2] is not used after this point.
    EXPECT_EQ(mManager->GetSoundID(2), -1);
    EXPECT_EQ(mManager->GetSoundID(7), 363);
    EXPECT_TRUE(instances[7]->IsPlaying());
}

TEST_F(DSoundManagerTest, StopAllKeepsAutoReleaseSoStoppedInstancesAreReclaimedLater)
{
    ASSERT_TRUE(mManager->LoadSound(0, mDir + "/ramp"));
    DSoundInstance* kept = Instance(0);
    DSoundInstance* autoReleased = Instance(0);
    kept->Play(true, false);
    autoReleased->Play(true, true);
    mManager->StopAllSounds();
    EXPECT_FALSE(kept->IsPlaying());
    EXPECT_FALSE(autoReleased->IsPlaying());
    // Moves the fake clock just past the one-second window, so the next request sweeps the
    // channels before it looks for a free one.
    mHost.mClock.Advance(1001);
    ASSERT_NE(mManager->GetSoundInstance(0), nullptr);  // the sweep runs first
    EXPECT_EQ(mManager->GetSoundID(0), 0);              // kept stays in channel 0
    EXPECT_NE(mManager->GetSoundID(1), -1);             // channel 1 reused by the new instance
    EXPECT_EQ(mManager->GetSoundID(2), -1);
}

TEST_F(DSoundManagerTest, EffectsVolumeReachesEveryChannelAtOnce)
{
    ASSERT_TRUE(mManager->LoadSound(0, mDir + "/ramp"));
    mManager->SetBaseVolume(0, 0.85);
    DSoundInstance* a = Instance(0);
    // 0.85 of 256 is 217.6, cut down to 217.
    EXPECT_EQ(a->GetBuffer()->ChannelVolume(), 217);
    mManager->SetVolume(0.0);
    EXPECT_EQ(a->GetBuffer()->ChannelVolume(), 0);
    // An instance created while the effects volume is 0 must start muted too, not only those that
    // existed when it changed.
    DSoundInstance* b = Instance(0);
    EXPECT_EQ(b->GetBuffer()->ChannelVolume(), 0);
    b->SetPan(-10000);
    b->Play(false, false);
    for (int16_t s : Render(50))
        ASSERT_EQ(s, 0);  // muted, also when panned
    mManager->SetVolume(1.0);
    // Muting did not overwrite the base volume, so raising the effects volume again brings back
    // the same 217.
    EXPECT_EQ(a->GetBuffer()->ChannelVolume(), 217);
    EXPECT_EQ(mManager->GetMasterVolume(), 0.0);
    mManager->SetMasterVolume(0.7);
    EXPECT_EQ(mManager->GetMasterVolume(), 0.0);
    // The scale is linear rather than logarithmic: both values fit (volume - 1) * 10000.
    EXPECT_EQ(DSoundManager::VolumeToDB(0.5), -5000);
    EXPECT_EQ(DSoundManager::VolumeToDB(0.85), -1500);
}

TEST_F(DSoundManagerTest, PitchUpAnOctaveHalvesTheLength)
{
    ASSERT_TRUE(mManager->LoadSound(0, mDir + "/ramp"));
    DSoundInstance* instance = Instance(0);
    instance->AdjustPitch(12);
    instance->Play(false, false);
    const std::vector<int16_t> out = Render(60);
    // Twelve semitones double the step through the source: output frame 1 reads source frame 2
    // (300), frame 49 reads frame 98 (9900), and frame 50 is past the end.
    EXPECT_EQ(out[1 * 2], 300);
    EXPECT_EQ(out[49 * 2], 9900);
    EXPECT_EQ(out[50 * 2], 0);
}

TEST_F(DSoundManagerTest, ReleasedSoundKeepsItsPlayingCopyIntact)
{
    ASSERT_TRUE(mManager->LoadSound(0, mDir + "/ramp"));
    DSoundInstance* instance = Instance(0);
    instance->Play(true, false);
    mManager->ReleaseSound(0);
    const std::vector<int16_t> out = Render(150);
    // The loop wraps after 100 frames, so frame 120 reads source frame 20, which holds 2100. The
    // samples must therefore stay readable after their slot is released.
    EXPECT_EQ(out[120 * 2], 2100);
}

TEST_F(DSoundManagerTest, NoFreeVoiceGivesNoInstanceInsteadOfEnding)
{
    auto mixer = std::make_shared<Talvo::SoundMixer>(44100, 3);  // primary, the sound, one copy
    DSoundManager manager(false, new MACDIRECTSOUND(mixer));
    ASSERT_TRUE(manager.LoadSound(0, mDir + "/ramp"));
    EXPECT_NE(manager.GetSoundInstance(0), nullptr);
    EXPECT_EQ(manager.GetSoundInstance(0), nullptr);
    // Running out of voices is reported by the null result alone, with no message box shown.
    EXPECT_TRUE(mHost.mBox.mShown.empty());
}

TEST(DSoundManagerNoDevice, HandsOutSilentInstancesThatAreReclaimed)
{
    TalvoTest::ScopedHostFakes host;
    DSoundManager manager(nullptr, false);
    EXPECT_FALSE(manager.Initialized());
    // Without a device a load reports success for any name, yet the sound is not counted.
    EXPECT_TRUE(manager.LoadSound(3, "x"));
    EXPECT_EQ(manager.GetNumSounds(), 0);
    SoundInstance* instance = manager.GetSoundInstance(3);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, true));
    // Play fails here, but its auto-release request still marks the instance as released at once,
    // which lets the loop below run past the 32 channels.
    EXPECT_TRUE(instance->IsReleased());
    for (int i = 0; i < 40; ++i) {
        SoundInstance* next = manager.GetSoundInstance(3);
        ASSERT_NE(next, nullptr) << i;  // finished auto-release ones are reused
        next->Play(false, true);
    }
}

TEST(DSoundManagerRealOutput, PlaysOnTheHostOutputAndFinishes)
{
    // The output the manager opens is one this test pulls by hand.
    TalvoTest::ManualAudioOutput output;
    const std::string dir = TalvoTest::MakeTempDir("real");
    // Four bytes make one stereo frame, so this is 441 frames, or 10 ms. Each sample is 0x0101,
    // which is 257 and so distinct from silence.
    TalvoTest::WriteFile(dir + "/short.wav", WavBuilder().Fmt(1, 2, 44100, 16).Chunk("data", std::string(4 * 441, '\1')).Bytes());
    // The sound code only asks whether it got a window; it never touches it.
    int window = 0;
    DSoundManager manager(reinterpret_cast<OpaqueWindowPtr*>(&window), false);
    EXPECT_TRUE(manager.Initialized());
    ASSERT_EQ(output.OpenCount(), 1u);
    manager.SetCooperativeWindow(reinterpret_cast<OpaqueWindowPtr*>(&window), true);
    ASSERT_TRUE(manager.LoadSound(0, dir + "/short"));
    SoundInstance* instance = manager.GetSoundInstance(0);
    ASSERT_NE(instance, nullptr);
    instance->Play(false, false);

    // 441 frames of sound, then silence, and the sound is over.
    const std::vector<int16_t> mix = output.Pull(1024);
    ASSERT_EQ(mix.size(), 2048u);
    EXPECT_NE(mix[0], 0);
    // The right sample of the last frame, number 440; the silence must begin with the very next
    // value.
    EXPECT_NE(mix[2 * 440 + 1], 0);
    EXPECT_TRUE(std::all_of(mix.begin() + 2 * 441, mix.end(), [](int16_t v) { return v == 0; }));
    EXPECT_FALSE(instance->IsPlaying());
}

} // namespace
