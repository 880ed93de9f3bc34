#pragma once
#include "talvoappframework/SharedImageRef.h"  // GetImageThrow returns one by value

#include <exception>
#include <string>

namespace Talvo {

class Font;
class TalvoAppBase;

/// Thrown by value by the Get…Throw lookups; callers read mMessage, the
/// manager's error text at the time of the throw.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(const std::string& message) : mMessage(message) {}

    std::string mMessage;
};

/// Resources of the manifest by group. This body reads no manifest yet: it
/// only records why the manifest could not be used, for the error box, and
/// has the calls the game's resource table makes. It declares no resources,
/// so loading loads nothing and every lookup records its not-found text and
/// throws.
class ResourceManager {
public:
    explicit ResourceManager(TalvoAppBase* app);
    virtual ~ResourceManager();

    /// False, with the error recorded, when the file cannot be opened.
    bool ParseResourcesFile(const std::string& file);

    /// Clears the error; true when no error was recorded while loading.
    virtual bool LoadResources(const std::string& group);
    /// Clears the error and selects the group for LoadNextResource.
    virtual void StartLoadResources(const std::string& group);
    /// True when it loaded one resource.
    virtual bool LoadNextResource();
    virtual void DeleteResources(const std::string& group);

    /// The loaded resource of that string id (exact match); otherwise records
    /// "… resource not found: id" and throws with the first error recorded.
    virtual SharedImageRef GetImageThrow(const std::string& id);
    virtual int            GetSoundThrow(const std::string& id);
    virtual Font*          GetFontThrow(const std::string& id);

    /// The first error recorded since the last start of a load; empty when none.
    std::string GetErrorText() const { return mError; }
    bool HadError() const { return mHasFailed; }

    TalvoAppBase* mApp;  // borrowed

private:
    bool Fail(const std::string& text);

    std::string mError;
    bool        mHasFailed = false;
    std::string mCurGroupName;
};

} // namespace Talvo
