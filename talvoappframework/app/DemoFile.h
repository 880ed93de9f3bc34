#pragma once
#include "talvoappframework/core/Buffer.h"  // mStream is held by value

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace Talvo {

/// A demo file: its head and its bit-packed command stream. All numbers
/// little-endian; the layout is a stored format.
class DemoFile {
public:
    static constexpr uint32_t kFileId = 0x42BEEF78;
    static constexpr uint32_t kVersion = 2;

    /// The whole file.
    std::vector<uint8_t> Build() const;
    /// Reads a whole file for the running product `productVersion`. On
    /// failure `error` says why and the fields are unspecified.
    bool Parse(const std::vector<uint8_t>& bytes, const std::string& productVersion, std::string* error);

    uint32_t    mVersion = kVersion;
    uint32_t    mSeed = 0;
    std::string mProductVersion;
    std::list<std::pair<std::string, int>> mNameValueList;
    int32_t     mUpdateCount = 0;
    Buffer      mStream;
};

} // namespace Talvo
