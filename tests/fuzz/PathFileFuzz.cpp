// A path file from raw bytes, loaded and sampled as a level's first path;
// an input of odd length is also loaded as the second path. A path loaded
// is walked from end to end.
#include "game/engine/CLevel.h"

#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/GameFuzzWorld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void Walk(const Talvo::TPoint<double>* points, const float* angles, const short* frames, int length)
{
    if (length < Talvo::CLevel::kMinSampledPoints || points == nullptr || angles == nullptr || frames == nullptr)
        std::abort();
    volatile double sum = 0;
    for (int i = 0; i < length; ++i)
        sum = sum + points[i].mX + points[i].mY + angles[i] + frames[i];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TalvoFuzz::GameWorld();
    (void)TalvoFuzz::WriteInput(data, size, "Paths/fuzz.dat");
    const bool second = size % 2 == 1;
    if (second)
        (void)TalvoFuzz::WriteInput(data, size, "Paths/fuzza.dat");

    auto level = std::make_unique<Talvo::CLevel>();
    level->mPathFile = "Paths\\fuzz.dat";
    level->mSecondPath = second;
    if (level->LoadPath1FromGimp() < 0)
        return 0;
    Walk(level->mPath1Points, level->mPath1Angles, level->mPath1Frames, level->GetPath1Length(true));
    if (level->GetPath1Length(false) != level->GetPath1Length(true) - level->mPathExtension)
        std::abort();
    if (second)
        Walk(level->mPath2Points, level->mPath2Angles, level->mPath2Frames, level->GetPath2Length(true));
    level->ReleasePath();
    return 0;
}
