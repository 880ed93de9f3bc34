#pragma once
#include <string>

namespace Talvo {

class TalvoAppBase;

/// Resources of the manifest by group. This body reads no manifest yet: it
/// only records why the manifest could not be used, for the error box.
class ResourceManager {
public:
    explicit ResourceManager(TalvoAppBase* app);
    virtual ~ResourceManager();

    /// False, with the error recorded, when the file cannot be opened.
    bool ParseResourcesFile(const std::string& file);
    /// The first error recorded; empty when none.
    std::string GetErrorText() const { return mError; }
    bool HadError() const { return mHasFailed; }

    TalvoAppBase* mApp;  // borrowed

private:
    bool Fail(const std::string& text);

    std::string mError;
    bool        mHasFailed = false;
};

} // namespace Talvo
