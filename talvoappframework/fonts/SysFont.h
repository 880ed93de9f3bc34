#pragma once
#include "talvoappframework/fonts/Font.h"  // base class

#include <cstdint>
#include <string>

namespace Talvo {

class TalvoAppBase;

/// A font of the host system: every face name maps to DejaVu Sans (Bold and
/// Oblique for the styles) at 72 dots per inch. Measures and draws narrow
/// text, bytes taken as Latin-1, with the same face, size and style; draws
/// straight into the ARGB pixels of a surface image and nothing elsewhere.
class SysFont : public Font {
public:
    SysFont(TalvoAppBase* app, const std::string& face, int pointSize, int script, bool bold, bool italic,
            bool underline);
    /// For gTalvoAppBase.
    SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline);
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    using Font::StringWidth;
    int   StringWidth(const std::string& text) override;
    void  DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                     const TRect<int>& clipRect) override;
    Font* Duplicate() override;

    void Init(TalvoAppBase* app, const std::string& face, int pointSize, int script, bool bold, bool italic,
              bool underline, bool useDevCaps);

    /// 1 bold + 2 italic + 4 underline, as the metrics are asked for.
    int Style() const;

    bool          mBold = false;
    bool          mItalic = false;
    bool          mUnderline = false;
    int           mPointSize = 0;
    int16_t       mFontFamily = -1;  // 0: the DejaVu Sans family; -1: no font file found
    TalvoAppBase* mApp = nullptr;    // borrowed; copies do not take it
    bool          mShadow = false;   // set by the resource loader; drawing does not use it
    bool          mEmulatedBold = false;
};

} // namespace Talvo
