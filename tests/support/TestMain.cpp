#include "tests/support/TempHome.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class TempHomeEnvironment : public ::testing::Environment {
public:
    void TearDown() override { std::filesystem::remove_all(TalvoTest::TempHomeDir()); }
};

} // namespace

int main(int argc, char** argv)
{
    // Before anything reads HOME: the framework derives its folders from it.
    TalvoTest::TempHomeDir();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TempHomeEnvironment);
    return RUN_ALL_TESTS();
}
