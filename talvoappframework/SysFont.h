#pragma once
#include "talvoappframework/Font.h"  // base class

#include <cstdint>
#include <string>

namespace Talvo {

class TalvoAppBase;

/// A font of the host's text renderer. This body records the face, size and
/// styles only: it has no metrics yet, measures 0 and draws nothing.
class SysFont : public Font {
public:
    SysFont(TalvoAppBase* app, const std::string& face, int pointSize, int script, bool bold, bool italic,
            bool underline);
    /// Made for gTalvoAppBase.
    SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline);
    /// Takes neither the application nor mShadow.
    SysFont(const SysFont& other);
    ~SysFont() override;

    Font* Duplicate() override;

    bool          mBold = false;
    bool          mItalic = false;
    bool          mUnderline = false;
    int           mPointSize = 0;
    int16_t       mFontFamily = 0;
    TalvoAppBase* mApp = nullptr;  // borrowed
    bool          mShadow = false;  // set by the resource loader; drawing does not use it
    bool          mEmulatedBold = false;
    std::string   mFace;

private:
    void Init(TalvoAppBase* app, const std::string& face, int pointSize, bool bold, bool italic, bool underline);
};

} // namespace Talvo
