#pragma once
#include "tests/support/DrawTestApp.h"  // base class

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TalvoTest {

/// An application that records its pop-ups instead of showing them.
class FontTestApp : public DrawTestApp {
public:
    using DrawTestApp::Popup;
    void Popup(const std::string& text) override { mPopups.push_back(text); }

    std::vector<std::string> mPopups;
};

/// Writes text as a descriptor file: UTF-16LE units after a 0xFEFF mark.
bool WriteDescriptor(const std::string& path, const std::wstring& text);

/// Writes a PNG of width × height pixels, each given by pixel(x, y).
bool WriteGlyphSheet(const std::string& path, int width, int height,
                     const std::function<uint32_t(int, int)>& pixel);

} // namespace TalvoTest
