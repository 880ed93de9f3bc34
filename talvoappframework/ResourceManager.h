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

/// Resources of the manifest by group. This body declares no resources: it
/// only has the calls the game's resource table makes, so every lookup
/// records its not-found text and throws.
class ResourceManager {
public:
    explicit ResourceManager(TalvoAppBase* app) : mApp(app) {}
    virtual ~ResourceManager() = default;

    /// Clears the error; true when no error was recorded while loading.
    virtual bool LoadResources(const std::string& group)
    {
        StartLoadResources(group);
        while (LoadNextResource()) {
        }
        return !mHadError;
    }
    virtual void StartLoadResources(const std::string& group)
    {
        mErrorText.clear();
        mHadError = false;
        mCurGroupName = group;
    }
    /// True when it loaded one resource.
    virtual bool LoadNextResource() { return false; }
    virtual void DeleteResources(const std::string&) {}

    /// The loaded resource of that string id (exact match); otherwise records
    /// "… resource not found: id" and throws with the first error recorded.
    virtual SharedImageRef GetImageThrow(const std::string& id)
    {
        Fail("Image resource not found: " + id);
        throw ResourceManagerException(mErrorText);
    }
    virtual int GetSoundThrow(const std::string& id)
    {
        Fail("Sound resource not found: " + id);
        throw ResourceManagerException(mErrorText);
    }
    virtual Font* GetFontThrow(const std::string& id)
    {
        Fail("Font resource not found: " + id);
        throw ResourceManagerException(mErrorText);
    }

    bool HadError() const { return mHadError; }
    /// The first error recorded since the last start of a load; empty when none.
    std::string GetErrorText() const { return mErrorText; }

    TalvoAppBase* mApp;  // borrowed

protected:
    /// Keeps only the first text: it is the one that explains the rest.
    bool Fail(const std::string& text)
    {
        if (!mHadError) {
            mHadError = true;
            mErrorText = text;
        }
        return false;
    }

    std::string mErrorText;
    bool        mHadError = false;
    std::string mCurGroupName;
};

} // namespace Talvo
