/*
 * Checks the text GetDirectXErrorString gives for a code: a name when the code is known, otherwise
 * the number in lower-case hexadecimal.
 */
#include "talvoappframework/display/DirectXErrorString.h"

#include <gtest/gtest.h>

namespace {

struct ErrorCase {
    const char* name;
    uint32_t    code;
    const char* expected;
};

// The cases take both ends of the two named ranges, which touch: 0xFA0002BB is the last DirectDraw
// name and 0xFA0002BC the first Direct3D one. Some small negative numbers have names too, while
// their neighbours fall through to hexadecimal: -375 is printed as its 32-bit pattern, fffffe89.
// Hexadecimal output has no prefix and no padding, so 0x12 gives "12".
const ErrorCase kErrorCases[] = {
    {"FirstDirectDraw", 0xFA000005, "DDERR_ALREADYINITIALIZED"},
    {"InvalidPixelFormat", 0xFA000091, "DDERR_INVALIDPIXELFORMAT"},
    {"SurfaceNotAttached", 0xFA0001CC, "DDERR_SURFACENOTATTACHED"},
    {"VerticalBlankInProgress", 0xFA000219, "DDERR_VERTICALBLANKINPROGRESS"},
    {"NotLoaded", 0xFA000259, "DDERR_NOTLOADED"},
    {"LastDirectDraw", 0xFA0002BB, "DDERR_DEVICEDOESNTOWNSURFACE"},
    {"FirstDirect3D", 0xFA0002BC, "D3DERR_BADMAJORVERSION"},
    {"WrongTextureFormat", 0xFA000818, "D3DERR_WRONGTEXTUREFORMAT"},
    {"LastDirect3D", 0xFA000836, "D3DERR_NOTINBEGINSTATEBLOCK"},
    {"SoundGeneric", static_cast<uint32_t>(-1), "DSERR_GENERIC"},
    {"OutOfMemory", static_cast<uint32_t>(-108), "E_OUTOFMEMORY"},
    {"InvalidParams", static_cast<uint32_t>(-135), "DDERR_INVALIDPARAMS"},
    {"Unsupported", static_cast<uint32_t>(-495), "DDERR_UNSUPPORTED"},
    {"NotInitialized", static_cast<uint32_t>(-700), "DDERR_NOTINITIALIZED"},
    {"GeneralFailureAsHex", 0x80004005, "80004005"},
    {"MissingMemoryAsHex", static_cast<uint32_t>(-375), "fffffe89"},
    {"MinusTwoAsHex", static_cast<uint32_t>(-2), "fffffffe"},
    {"UnnamedDirectDrawNumberAsHex", 0xFA000001, "fa000001"},
    {"GapBetweenTablesAsHex", 0xFA000300, "fa000300"},
    {"SmallPositiveWithoutLeadingZeros", 0x12, "12"},
};

class DirectXErrorStringTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DirectXErrorStringTest, NamesCode)
{
    const ErrorCase& c = GetParam();
    // The table keeps codes unsigned so they can be written in hexadecimal; the cast restores the
    // same 32 bits as the signed value the function takes.
    EXPECT_EQ(Talvo::GetDirectXErrorString(static_cast<int32_t>(c.code)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(DirectXErrorString, DirectXErrorStringTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& i) { return std::string(i.param.name); });

} // namespace
