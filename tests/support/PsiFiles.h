#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace TalvoTest {

/// The emitter record of a particle file as a test or benchmark states it;
/// Bytes() gives its 128 little-endian bytes (the image slot zero).
struct PsiRecord {
    int32_t emission = 0;
    float   lifetime = -1;
    float   lifeMin = 1;
    float   lifeMax = 1;
    float   direction = 0;
    float   spread = 0;
    bool    relative = false;
    float   speedMin = 0;
    float   speedMax = 0;
    float   gravityMin = 0;
    float   gravityMax = 0;
    float   radialMin = 0;
    float   radialMax = 0;
    float   tangentialMin = 0;
    float   tangentialMax = 0;
    float   sizeStart = 1;
    float   sizeEnd = 1;
    float   sizeVar = 0;
    float   spinStart = 0;
    float   spinEnd = 0;
    float   spinVar = 0;
    float   colorStart[4] = {1, 1, 1, 1};
    float   colorEnd[4] = {1, 1, 1, 1};
    float   colorVar = 0;
    float   alphaVar = 0;

    std::string Bytes() const;
};

/// Builds the tagged blocks that follow the record.
class PsiTags {
public:
    PsiTags& Additive(bool on);
    PsiTags& Location(float x, float y);
    PsiTags& Name(const std::string& name);
    /// Tag 3 (clip polygon) or 4 (path points) with the count written as given.
    PsiTags& Points(uint8_t tag, int32_t count, const std::vector<std::pair<int32_t, int32_t>>& points);
    PsiTags& Path(float time, int32_t mode);
    PsiTags& Raw(const std::string& bytes);
    PsiTags& Int(int32_t value);

    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
};

} // namespace TalvoTest
