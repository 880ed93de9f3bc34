/*
 * Builds particle file bytes in memory: PsiRecord lays out one fixed record and PsiTags appends a
 * chain of tagged entries. All numbers pass through PutInt, floats as their raw bits, so the bytes
 * come out the same on any host. Each PsiTags method returns the object itself, so calls chain,
 * and their order is the order in the data.
 */
#include "tests/support/PsiFiles.h"

#include <cstring>

namespace TalvoTest {

namespace {

void PutInt(std::string& out, int32_t value)
{
    uint32_t v;
    std::memcpy(&v, &value, sizeof v);
    // Lowest byte first: 258 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutFloat(std::string& out, float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutInt(out, bits);
}

} // namespace

std::string PsiRecord::Bytes() const
{
    std::string out;
    PutInt(out, 0);  // the image slot
    PutInt(out, emission);
    for (float f : {lifetime, lifeMin, lifeMax, direction, spread})
        PutFloat(out, f);
    out.push_back(relative ? 1 : 0);
    // Pads the one-byte flag to four, so the fields up to here take 32 bytes and the floats that
    // follow stay on four-byte offsets.
    out.append(3, '\0');
    for (float f : {speedMin, speedMax, gravityMin, gravityMax, radialMin, radialMax, tangentialMin, tangentialMax,
                    sizeStart, sizeEnd, sizeVar, spinStart, spinEnd, spinVar})
        PutFloat(out, f);
    for (float f : colorStart)
        PutFloat(out, f);
    for (float f : colorEnd)
        PutFloat(out, f);
    PutFloat(out, colorVar);
    PutFloat(out, alphaVar);
    return out;
}

PsiTags& PsiTags::Additive(bool on)
{
    mBytes.push_back(0);
    mBytes.push_back(on ? 1 : 0);
    return *this;
}

PsiTags& PsiTags::Location(float x, float y)
{
    mBytes.push_back(1);
    PutFloat(mBytes, x);
    PutFloat(mBytes, y);
    return *this;
}

PsiTags& PsiTags::Name(const std::string& name)
{
    mBytes.push_back(2);
    PutInt(mBytes, static_cast<int32_t>(name.size()));
    mBytes += name;
    return *this;
}

PsiTags& PsiTags::Points(uint8_t tag, int32_t count, const std::vector<std::pair<int32_t, int32_t>>& points)
{
    mBytes.push_back(static_cast<char>(tag));
    // The count is written as given, not taken from points, so a test can state a count that
    // differs from the pairs that follow.
    PutInt(mBytes, count);
    for (const auto& [x, y] : points) {
        PutInt(mBytes, x);
        PutInt(mBytes, y);
    }
    return *this;
}

PsiTags& PsiTags::Path(float time, int32_t mode)
{
    mBytes.push_back(5);
    PutFloat(mBytes, time);
    PutInt(mBytes, mode);
    return *this;
}

PsiTags& PsiTags::Raw(const std::string& bytes)
{
    // Adds no tag byte, which lets a test append unknown tags or partial entries; Int likewise
    // writes only its value.
    mBytes += bytes;
    return *this;
}

PsiTags& PsiTags::Int(int32_t value)
{
    PutInt(mBytes, value);
    return *this;
}

} // namespace TalvoTest
