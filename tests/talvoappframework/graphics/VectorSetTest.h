#pragma once
// Runs each test of a suite once per vector set the build can contain, the
// blitters' and spans' loops limited to that set, so that a fast path is
// compared with its reference in every variant and not only in the one this
// processor picks. A set the build lacks or the processor cannot run is
// skipped, with the reason.
#include "talvoappframework/graphics/VectorSets.h"

#include <gtest/gtest.h>

#include <string>

namespace TalvoTest {

class VectorSetTest : public ::testing::TestWithParam<Talvo::PixelRows::VectorSet> {
protected:
    void SetUp() override
    {
        using namespace Talvo::PixelRows;
        if (!IsBuilt(GetParam()))
            GTEST_SKIP() << "this build has no " << GetVectorSetName(GetParam()) << " loops";
        if (!CanRun(GetParam()))
            GTEST_SKIP() << "this processor does not run the " << GetVectorSetName(GetParam()) << " loops";
        LimitVectorSet(GetParam());
    }
    void TearDown() override { Talvo::PixelRows::LimitVectorSet(Talvo::PixelRows::VectorSet::Avx512); }
};

inline std::string VectorSetName(const ::testing::TestParamInfo<Talvo::PixelRows::VectorSet>& info)
{
    return Talvo::PixelRows::GetVectorSetName(info.param);
}

} // namespace TalvoTest

#define TALVO_INSTANTIATE_VECTOR_SETS(suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Loops, suite, ::testing::ValuesIn(Talvo::PixelRows::kVectorSets),                \
                             TalvoTest::VectorSetName)
