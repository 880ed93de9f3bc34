#pragma once
#include "talvoappframework/DescParser.h"  // base class

#include <string>

namespace Talvo {

class Image;
class TalvoAppBase;

/// The shared description of an image font, counted by the fonts holding
/// it. This body keeps no layers yet: a descriptor loads when the reader
/// accepts the file (its commands are not applied), a legacy font when its
/// width file opens.
class FontData : public DescParser {
public:
    FontData();
    ~FontData() override;

    void Ref() { ++mRefCount; }
    /// Deletes the record when the last holder lets go.
    void DeRef();

    /// True unless the record is loaded already; mInitialized tells whether
    /// the descriptor loaded.
    bool Load(TalvoAppBase* app, const std::string& path);
    bool LoadLegacy(Image* image, const std::string& path);

    bool HandleCommand(const ListDataElement& command) override;
    bool HandleCommandWide(const ListDataElement& command) override;

    bool          mInitialized = false;
    int           mRefCount = 0;
    TalvoAppBase* mApp = nullptr;  // borrowed; shows descriptor errors
    int           mDefaultPointSize = 0;
    std::string   mSourceFile;
};

} // namespace Talvo
