#include "talvoappframework/sound/DSoundManager.h"

#include "talvoappframework/sound/MACDIRECTSOUND.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/sound/macDirectSoundBuffer.h"
#include "PakLib/ResourceFolder.h"
#include "tests/support/ScopedHostFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

using Talvo::DSoundManager;
using TalvoTest::Be32;
using TalvoTest::Le16;
using TalvoTest::Le32;
using TalvoTest::MakeAu;
using TalvoTest::ReadFile;
using TalvoTest::SampleBytes;
using TalvoTest::WavBuilder;
using TalvoTest::WriteFile;

/// Sounds are named relative to a resource folder, the cache goes to an
/// application-data folder: both fresh per test.
class SoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mResources = TalvoTest::MakeTempDir("resources");
        mAppData = TalvoTest::MakeTempDir("appdata") + "/";
        Talvo::SetResourceFolder(mResources);
        Talvo::SetAppDataFolder(mAppData);
        std::filesystem::create_directories(mResources + "/sounds");
        mManager = std::make_unique<DSoundManager>(false, new MACDIRECTSOUND(std::make_shared<Talvo::SoundMixer>()));
    }
    void TearDown() override
    {
        mManager.reset();
        Talvo::SetResourceFolder("");
        Talvo::SetAppDataFolder("");
    }

    /// The samples slot `id` holds, as 16-bit values.
    std::vector<int16_t> Samples(unsigned int id)
    {
        macDirectSoundBuffer* buffer = mManager->GetSoundBuffer(id);
        if (buffer == nullptr)
            return {};
        void* data = nullptr;
        uint32_t bytes = 0;
        void* ignored = nullptr;
        uint32_t ignoredBytes = 0;
        buffer->Lock(0, 0xFFFFFFFF, &data, &bytes, &ignored, &ignoredBytes, 0);
        const auto* s = static_cast<const int16_t*>(data);
        return std::vector<int16_t>(s, s + bytes / 2);
    }

    WAVEFORMATEX Format(unsigned int id)
    {
        WAVEFORMATEX format;
        mManager->GetSoundBuffer(id)->GetFormat(&format, sizeof(format), nullptr);
        return format;
    }

    std::string Res(const std::string& name) { return mResources + "/" + name; }

    TalvoTest::ScopedHostFakes     mHost;
    std::string                    mResources;
    std::string                    mAppData;
    std::unique_ptr<DSoundManager> mManager;
};

const std::vector<int16_t> kSamples = {100, -200, 300, -400, 500, -600};

TEST_F(SoundFilesTest, WavLoadsAndIsNeverCached)
{
    WriteFile(Res("sounds/click.wav"), WavBuilder().Fmt(1, 2, 44100, 16).Chunk("data", SampleBytes(kSamples)).Bytes());
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/click"));
    EXPECT_EQ(Samples(0), kSamples);
    EXPECT_EQ(Format(0).nChannels, 2);
    EXPECT_FALSE(std::filesystem::exists(mAppData + "cached/sounds/click.wav"));
    EXPECT_TRUE(std::filesystem::is_directory(mAppData + "cached/sounds"));
}

TEST_F(SoundFilesTest, WavChunkOrderOddSizesAndDefaults)
{
    // "fmt " after "data" is never read: 1 channel, 16 bits, 22050 Hz.
    WriteFile(Res("late.wav"), WavBuilder().Chunk("data", SampleBytes(kSamples)).Fmt(1, 2, 8000, 8).Bytes());
    ASSERT_TRUE(mManager->LoadSound(0, Res("late")));
    EXPECT_EQ(Format(0).nSamplesPerSec, 22050u);
    EXPECT_EQ(Format(0).nChannels, 1);
    EXPECT_EQ(Samples(0), kSamples);
    // An odd-sized chunk is followed directly by the next tag.
    WriteFile(Res("odd.wav"),
              WavBuilder().Fmt(1, 1, 44100, 16).Chunk("LIST", "abc").Chunk("data", SampleBytes(kSamples)).Bytes());
    ASSERT_TRUE(mManager->LoadSound(1, Res("odd")));
    EXPECT_EQ(Samples(1), kSamples);
}

TEST_F(SoundFilesTest, EightBitWavBecomesSixteenBit)
{
    WriteFile(Res("byte.wav"), WavBuilder().Fmt(1, 1, 11025, 8).Chunk("data", std::string("\x00\x80\xff", 3)).Bytes());
    ASSERT_TRUE(mManager->LoadSound(0, Res("byte")));
    EXPECT_EQ(Samples(0), (std::vector<int16_t>{-32768, 0, 32512}));
    EXPECT_EQ(Format(0).wBitsPerSample, 16);
    EXPECT_EQ(mManager->GetSoundBuffer(0)->Header().numFrames, 3u);  // plays at its own length
}

TEST_F(SoundFilesTest, RefusedWavFormatFallsThroughToTheOgg)
{
    WriteFile(Res("sounds/float.wav"), WavBuilder().Fmt(3, 1, 44100, 32).Chunk("data", std::string(8, '\0')).Bytes());
    EXPECT_FALSE(mManager->LoadSound(0, "sounds/float"));
    ASSERT_TRUE(TalvoTest::WriteOgg(Res("sounds/float.ogg"), TalvoTest::Tone(2000, 1, 22050, 440), 1, 22050));
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/float"));
    EXPECT_EQ(Samples(0), TalvoTest::DecodeOgg(Res("sounds/float.ogg")));
}

TEST_F(SoundFilesTest, OggIsDecodedCachedReusedAndRefreshedWhenItChanges)
{
    const std::string ogg = Res("sounds/bomb.ogg");
    ASSERT_TRUE(TalvoTest::WriteOgg(ogg, TalvoTest::Tone(3000, 2, 44100, 300), 2, 44100));
    ASSERT_TRUE(TalvoTest::SetFileTime(ogg, 1700000000));
    const std::vector<int16_t> decoded = TalvoTest::DecodeOgg(ogg);

    ASSERT_TRUE(mManager->LoadSound(0, "sounds/bomb"));
    EXPECT_EQ(Samples(0), decoded);
    const std::string cache = mAppData + "cached/sounds/bomb.wav";
    const std::string bytes = ReadFile(cache);
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(std::filesystem::exists(cache + ".tmp"));

    // The layout: fmt at 12, then "dep " with the source name, its time
    // (seconds and fraction, then nanoseconds) and its size.
    const std::string source = "sounds/bomb.ogg";
    const size_t L = source.size();
    const uint32_t oggSize = static_cast<uint32_t>(std::filesystem::file_size(ogg));
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(4, 4), Le32(static_cast<uint32_t>(decoded.size() * 2 + 36)));
    EXPECT_EQ(bytes.substr(12, 24), "fmt " + Le32(16) + Le16(1) + Le16(2) + Le32(44100) + Le32(176400) + Le16(4) + Le16(16));
    EXPECT_EQ(bytes.substr(36, 10), "dep " + Le32(static_cast<uint32_t>(L + 22)) + Le16(static_cast<uint16_t>(L)));
    EXPECT_EQ(bytes.substr(46, L), source);
    EXPECT_EQ(bytes.substr(46 + L, 20), Le16(0) + Le32(1700000000) + Le16(0) + Le32(0) + Le32(oggSize) + Le32(0));
    EXPECT_EQ(bytes.substr(66 + L, 8), "xor " + Le32(1));
    const uint8_t mask = static_cast<uint8_t>(bytes[74 + L]);
    EXPECT_NE(mask, 0);
    EXPECT_EQ(bytes.substr(75 + L, 8), "data" + Le32(static_cast<uint32_t>(decoded.size() * 2)));
    EXPECT_EQ(static_cast<uint8_t>(bytes[83 + L]) ^ mask, static_cast<uint8_t>(decoded[0] & 0xFF));
    EXPECT_EQ(bytes.size(), 83 + L + decoded.size() * 2);

    // Reused: a marked cache proves the OGG was not decoded again.
    std::string marked = bytes;
    marked[83 + L] = static_cast<char>(0x34 ^ mask);
    marked[84 + L] = static_cast<char>(0x12 ^ mask);
    WriteFile(cache, marked);
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/bomb"));
    EXPECT_EQ(Samples(0)[0], 0x1234);

    // Changed source: the cache is refused and written again.
    ASSERT_TRUE(TalvoTest::WriteOgg(ogg, TalvoTest::Tone(1000, 2, 44100, 900), 2, 44100));
    ASSERT_TRUE(TalvoTest::SetFileTime(ogg, 1700000100));
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/bomb"));
    EXPECT_EQ(Samples(0), TalvoTest::DecodeOgg(ogg));
    EXPECT_EQ(ReadFile(cache).substr(46 + L, 6), Le16(0) + Le32(1700000100));
}

struct ReplacedSourceCase {
    const char* name;
    long        firstNanoseconds;
    long        secondNanoseconds;
    bool        sameSize;
};
void PrintTo(const ReplacedSourceCase& c, std::ostream* os) { *os << c.name; }

// The source is replaced after its cache was written, within the same second.
const ReplacedSourceCase kReplacedSourceCases[] = {
    {"LaterInTheSameSecond", 100, 900000000, true},
    {"SameTimeOtherSize", 5000, 5000, false},
};

class SoundCacheReplacedSourceTest : public SoundFilesTest,
                                     public ::testing::WithParamInterface<ReplacedSourceCase> {};

TEST_P(SoundCacheReplacedSourceTest, CacheIsStale)
{
    const ReplacedSourceCase& c = GetParam();
    const std::string au = Res("sounds/r.au");
    const auto setTime = [&](long nanoseconds) {
        const timespec times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
        return utimensat(AT_FDCWD, au.c_str(), times, 0) == 0;
    };
    WriteFile(au, MakeAu(24, 2, 2, 8000, 1, std::string("", 2)));
    ASSERT_TRUE(setTime(c.firstNanoseconds));
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/r"));
    ASSERT_TRUE(std::filesystem::exists(mAppData + "cached/sounds/r.wav"));

    const std::string data = c.sameSize ? std::string("", 2) : std::string("", 3);
    WriteFile(au, MakeAu(24, static_cast<uint32_t>(data.size()), 2, 8000, 1, data));
    ASSERT_TRUE(setTime(c.secondNanoseconds));
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/r"));
    std::vector<int16_t> expected;
    for (char b : data)
        expected.push_back(static_cast<int16_t>(b * 256));
    EXPECT_EQ(Samples(0), expected);
}

INSTANTIATE_TEST_SUITE_P(SoundFiles, SoundCacheReplacedSourceTest, ::testing::ValuesIn(kReplacedSourceCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SoundFilesTest, CacheOfTheOlderLayoutIsStale)
{
    // "dep " with the name and the 8-byte time alone, its source unchanged.
    std::filesystem::create_directories(mAppData + "cached/sounds");
    WriteFile(Res("sounds/o.au"), MakeAu(24, 1, 2, 8000, 1, "\x10"));
    ASSERT_TRUE(TalvoTest::SetFileTime(Res("sounds/o.au"), 1600000000));
    const std::string dep = Le16(11) + "sounds/o.au" + Le16(0) + Le32(1600000000) + Le16(0);
    WriteFile(mAppData + "cached/sounds/o.wav",
              WavBuilder().Fmt(1, 1, 8000, 16).Chunk("dep ", dep).Chunk("data", SampleBytes(kSamples)).Bytes());
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/o"));
    EXPECT_EQ(Samples(0), (std::vector<int16_t>{0x1000}));
    // Written again in the current layout.
    EXPECT_EQ(ReadFile(mAppData + "cached/sounds/o.wav").substr(40, 4), Le32(11 + 22));
}

TEST_F(SoundFilesTest, SourceNameLongerThanTheReaderTakesIsNotCached)
{
    // 4 × 63 + 4 bytes: the source name with ".au" is 259 bytes.
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += std::string(62, static_cast<char>('a' + i)) + "/";
    name += "long";
    ASSERT_GT(name.size() + 3, 255u);
    std::filesystem::create_directories(Res(name).substr(0, Res(name).rfind('/')));
    WriteFile(Res(name + ".au"), MakeAu(24, 2, 2, 8000, 1, "ab"));
    ASSERT_TRUE(mManager->LoadSound(0, name));
    EXPECT_FALSE(std::filesystem::exists(mManager->GetCacheName(name)));
    EXPECT_FALSE(mManager->WriteWAV(0, mManager->GetCacheName(name), name + ".au"));
    EXPECT_FALSE(std::filesystem::exists(mManager->GetCacheName(name)));
    EXPECT_EQ(Samples(0).size(), 2u);
}

TEST_F(SoundFilesTest, CacheIsRefusedWhenItNamesAnotherSourceOrATimeCannotBeRead)
{
    WriteFile(Res("sounds/a.au"), MakeAu(24, 4, 2, 8000, 1, std::string("\x01\x02\x03\x04", 4)));
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/a"));
    const std::vector<int16_t> fromSource = Samples(0);
    const std::string cache = mAppData + "cached/sounds/a.wav";
    ASSERT_FALSE(ReadFile(cache).empty());

    // A cache that claims another sound's source is not used.
    std::string foreign = ReadFile(cache);
    const std::string name = "sounds/a.au";
    foreign.replace(46, name.size(), "sounds/b.au");
    WriteFile(Res("sounds/b.au"), "");
    WriteFile(cache, foreign);
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/a"));
    EXPECT_EQ(Samples(0), fromSource);
    EXPECT_EQ(ReadFile(cache).substr(46, name.size()), name);  // rewritten

    // With the source gone its time is unknown: the stale cache is not trusted.
    std::filesystem::remove(Res("sounds/a.au"));
    EXPECT_FALSE(mManager->LoadSound(0, "sounds/a"));
    EXPECT_EQ(mManager->GetNumSounds(), 0);
}

TEST_F(SoundFilesTest, CacheWithoutXorChunkLoadsUnmasked)
{
    std::filesystem::create_directories(mAppData + "cached/sounds");
    WriteFile(Res("sounds/m.au"), MakeAu(24, 1, 2, 8000, 1, "x"));
    ASSERT_TRUE(TalvoTest::SetFileTime(Res("sounds/m.au"), 1600000000));
    const std::string dep = Le16(11) + "sounds/m.au" + Le16(0) + Le32(1600000000) + Le16(0) + Le32(0) + Le32(25) + Le32(0);
    WriteFile(mAppData + "cached/sounds/m.wav",
              WavBuilder().Fmt(1, 1, 8000, 16).Chunk("dep ", dep).Chunk("data", SampleBytes(kSamples)).Bytes());
    ASSERT_TRUE(mManager->LoadSound(0, "sounds/m"));
    EXPECT_EQ(Samples(0), kSamples);
}

TEST_F(SoundFilesTest, AuMuLawLinearAndToEndOfFile)
{
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i);
    WriteFile(Res("mu.au"), MakeAu(32, 1000, 1, 8000, 1, data));
    ASSERT_TRUE(mManager->LoadSound(0, Res("mu")));
    const std::vector<int16_t> mu = Samples(0);
    ASSERT_EQ(mu.size(), 1000u);  // 2000 bytes
    EXPECT_EQ(mu[0xFF], 0);
    EXPECT_EQ(mu[0x7F], 0);
    EXPECT_EQ(mu[0xF0], 120);
    EXPECT_EQ(mu[0xE0], 368);
    EXPECT_EQ(mu[0x80], 31616);
    EXPECT_EQ(mu[0x00], -31616);

    // 8-bit linear is signed and becomes 16-bit; all-ones size means "to the end".
    WriteFile(Res("lin.au"), MakeAu(24, 0xFFFFFFFF, 2, 8000, 1, std::string("\x7f\x80\x01", 3)));
    ASSERT_TRUE(mManager->LoadSound(1, Res("lin")));
    EXPECT_EQ(Samples(1), (std::vector<int16_t>{32512, -32768, 256}));
    EXPECT_EQ(Format(1).wBitsPerSample, 16);

    WriteFile(Res("pcm.au"), MakeAu(24, 2, 3, 8000, 1, "ab"));
    EXPECT_FALSE(mManager->LoadSound(2, Res("pcm")));
}

struct HostileCase {
    const char* name;
    const char* extension;
    std::string bytes;
};

std::vector<HostileCase> HostileCases()
{
    const std::string fmt = WavBuilder().Fmt(1, 1, 44100, 16).Bytes().substr(12);
    auto wav = [](const std::string& chunks) { return "RIFF" + Le32(100) + "WAVE" + chunks; };
    return {
        {"WavDataLargerThanFile", "wav", wav(fmt + "data" + Le32(1000) + "abcd")},
        {"WavDataHugeSize", "wav", wav(fmt + "data" + Le32(0xFFFFFFF0) + "abcd")},
        {"WavNoChannels", "wav", WavBuilder().Fmt(1, 0, 44100, 16).Chunk("data", "abcd").Bytes()},
        {"WavSevenChannels", "wav", WavBuilder().Fmt(1, 7, 44100, 16).Chunk("data", std::string(14, 'a')).Bytes()},
        {"WavRateZero", "wav", WavBuilder().Fmt(1, 1, 0, 16).Chunk("data", "abcd").Bytes()},
        {"WavRateTooHigh", "wav", WavBuilder().Fmt(1, 1, 96000, 16).Chunk("data", "abcd").Bytes()},
        {"WavTwentyFourBits", "wav", WavBuilder().Fmt(1, 1, 44100, 24).Chunk("data", "abcdef").Bytes()},
        {"WavTruncatedFmt", "wav", wav("fmt " + Le32(16) + Le16(1))},
        {"WavTruncatedDep", "wav", wav("dep " + Le32(20) + Le16(200) + "abc")},
        {"WavHugeChunkSkip", "wav", wav("junk" + Le32(0xFFFFFFFF) + "data" + Le32(4) + "abcd")},
        {"WavNoData", "wav", wav(fmt)},
        {"WavBadMagic", "wav", "RIFX" + Le32(4) + "WAVE"},
        {"AuOffsetInsideHeader", "au", ".snd" + Be32(8) + Be32(4) + Be32(2) + Be32(8000) + Be32(1) + "abcd"},
        {"AuOffsetPastFile", "au", ".snd" + Be32(5000) + Be32(4) + Be32(2) + Be32(8000) + Be32(1) + "abcd"},
        {"AuSizeLargerThanFile", "au", MakeAu(24, 100000, 2, 8000, 1, "abcd")},
        {"AuSizeHuge", "au", MakeAu(24, 0xFFFFFFFE, 1, 8000, 1, "abcd")},
        {"AuNoChannels", "au", MakeAu(24, 4, 2, 8000, 0, "abcd")},
        {"AuManyChannels", "au", MakeAu(24, 4, 2, 8000, 0x40000000, "abcd")},
        {"AuRateZero", "au", MakeAu(24, 4, 2, 0, 1, "abcd")},
        {"AuTruncatedHeader", "au", ".snd" + Be32(24)},
        {"OggGarbage", "ogg", "OggS" + std::string(100, '\x7f')},
    };
}

class HostileSoundTest : public SoundFilesTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileSoundTest, IsRefusedAndLeavesNoBuffer)
{
    const HostileCase& c = GetParam();
    WriteFile(Res(std::string("bad.") + c.extension), c.bytes);
    EXPECT_FALSE(mManager->LoadSound(7, Res("bad")));
    EXPECT_EQ(mManager->GetSoundBuffer(7), nullptr);
    EXPECT_EQ(mManager->GetNumSounds(), 0);
}

INSTANTIATE_TEST_SUITE_P(SoundFiles, HostileSoundTest, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFilesTest, SamplesOverTheCapAreRefused)
{
    // 8-bit data doubles: 32 MiB and one byte would need more than 64 MiB.
    const uint32_t size = (32u << 20) + 1;
    WriteFile(Res("big.wav"), WavBuilder().Fmt(1, 1, 44100, 8).Chunk("data", std::string(size, '\x80')).Bytes());
    EXPECT_FALSE(mManager->LoadSound(0, Res("big")));
    WriteFile(Res("big.au"), MakeAu(24, 0xFFFFFFFF, 2, 8000, 1, std::string(size, '\0')));
    EXPECT_FALSE(mManager->LoadSound(0, Res("big")));
    EXPECT_EQ(mManager->GetNumSounds(), 0);
}

TEST_F(SoundFilesTest, TruncatedOggIsRefused)
{
    const std::string ogg = Res("cut.ogg");
    ASSERT_TRUE(TalvoTest::WriteOgg(ogg, TalvoTest::Tone(20000, 1, 44100, 440), 1, 44100));
    const std::string bytes = ReadFile(ogg);
    WriteFile(ogg, bytes.substr(0, bytes.size() * 2 / 3));
    EXPECT_FALSE(mManager->LoadSound(0, Res("cut")));
    EXPECT_EQ(mManager->GetNumSounds(), 0);
}

TEST_F(SoundFilesTest, ShortAbsoluteAndEscapingNamesAreNotCached)
{
    EXPECT_EQ(mManager->GetCacheName("ab"), "");
    EXPECT_EQ(mManager->GetCacheName("/abs/x"), "");
    EXPECT_EQ(mManager->GetCacheName("\\abs\\x"), "");
    EXPECT_EQ(mManager->GetCacheName("c:x"), "");
    EXPECT_EQ(mManager->GetCacheName("../../outside"), "");
    EXPECT_EQ(mManager->GetCacheName("sounds\\..\\..\\x"), "");
    EXPECT_EQ(mManager->GetCacheName("abc"), mAppData + "cached/abc.wav");
    // The backslash stays in the file name.
    EXPECT_EQ(mManager->GetCacheName("sounds\\bomb"), mAppData + "cached/sounds\\bomb.wav");

    std::filesystem::create_directories(mResources + "/x");
    WriteFile(mResources + "/x/esc.au", MakeAu(24, 2, 2, 8000, 1, "ab"));
    ASSERT_TRUE(mManager->LoadSound(0, "x/../x/esc"));
    EXPECT_TRUE(std::filesystem::is_empty(mAppData)) << "nothing cached";
    EXPECT_FALSE(mManager->WriteWAV(0, mAppData + "elsewhere.wav", "x/esc.au"));
    EXPECT_FALSE(mManager->WriteWAV(0, mAppData + "cached/../elsewhere.wav", "x/esc.au"));
    EXPECT_FALSE(std::filesystem::exists(mAppData + "elsewhere.wav"));
    EXPECT_FALSE(mManager->LoadFModSound(0, "x.mp3"));
}

TEST_F(SoundFilesTest, BackslashNameIsCachedUnderItsOwnFileNameAndFolder)
{
    WriteFile(Res("sounds/bs.au"), MakeAu(24, 2, 2, 8000, 1, "ab"));
    ASSERT_TRUE(mManager->LoadSound(0, "sounds\\bs"));
    EXPECT_TRUE(std::filesystem::is_directory(mAppData + "cached/sounds"));
    EXPECT_TRUE(std::filesystem::exists(mAppData + "cached/sounds\\bs.wav"));
    // The source's time is found through the resource folder, so it is checked.
    ASSERT_TRUE(mManager->LoadSound(0, "sounds\\bs"));
    EXPECT_EQ(Samples(0).size(), 2u);
}

TEST_F(SoundFilesTest, FileTimeComesFromTheFileTheReadersOpen)
{
    WriteFile(Res("t.au"), "x");
    ASSERT_TRUE(TalvoTest::SetFileTime(Res("t.au"), 0x123456789LL));
    Talvo::UTCDateTime time;
    ASSERT_TRUE(mManager->GetTheFileTime("t.au", &time));
    EXPECT_EQ(time.highSeconds, 1);
    EXPECT_EQ(time.lowSeconds, 0x23456789u);
    EXPECT_FALSE(mManager->GetTheFileTime("missing.au", &time));
    EXPECT_EQ(time.lowSeconds, 0u);
}

} // namespace
