#pragma once
#include "talvoappframework/graphics/AnimInfo.h"        // ImageRes holds one by value
#include "talvoappframework/graphics/SharedImageRef.h"  // ImageRes holds one; GetImageThrow returns one

#include <cstdint>
#include <exception>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Talvo {

class DDImage;
class Font;
class Image;
class TalvoAppBase;
class XMLElement;
class XMLParser;

/// Thrown by value by the Get…Throw lookups; callers read mMessage, the
/// manager's first recorded error at the time of the throw.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(const std::string& message) : mMessage(message) {}

    std::string mMessage;
};

/// Orders strings as strcasecmp does in the C locale: group names match
/// without regard to ASCII letter case.
struct StringLessNoCase {
    bool operator()(const std::string& a, const std::string& b) const;
};

/// The catalogue of the manifest's images, sounds and fonts, by group. The
/// manifest only declares records; groups are loaded whole on the main
/// thread or one resource per call from the loading thread, handed out by
/// string id and released group by group. Only the first error since the
/// last load started is kept. No lock: while the loading thread runs, only
/// it calls the manager.
class ResourceManager {
public:
    enum { KIND_IMAGE = 0, KIND_SOUND = 1, KIND_FONT = 2 };

    /// One declared resource. Records are made while parsing and owned by
    /// the manager's per-kind map until the manager goes.
    class BaseRes {
    public:
        virtual ~BaseRes() = default;
        /// Releases the payload; the record stays declared.
        virtual void DeleteResource() {}

        int                                mKind = KIND_IMAGE;
        std::string                        mStringId;
        std::string                        mGroup;  // as the declaring section wrote it
        std::string                        mPath;
        std::map<std::string, std::string> mAttributes;
        bool                               mProgramMade = false;  // path "!program": never loaded here
        ResourceManager*                   mManager = nullptr;    // for releasing the payload
    };

    class ImageRes : public BaseRes {
    public:
        ImageRes() { mKind = KIND_IMAGE; }
        void DeleteResource() override;

        SharedImageRef mImage;  // one counted reference while loaded
        std::string    mAlphaImagePath;
        std::string    mAlphaGridPath;
        std::string    mVariant;
        bool           mLookForAlpha = true;  // recorded only
        bool           mPalettize = true;
        bool           mA4R4G4B4 = false;
        bool           mA8R8G8B8 = false;
        bool           mDDSurface = false;
        bool           mNoBits = false;
        bool           mMinSubdivide = false;
        int            mRows = 1;
        int            mCols = 1;
        uint32_t       mAlphaColor = 0xFFFFFF;
        AnimInfo       mAnim;
    };

    class SoundRes : public BaseRes {
    public:
        SoundRes() { mKind = KIND_SOUND; }
        void DeleteResource() override;

        int    mSoundId = -1;  // the sound manager's slot while loaded
        double mVolume = -1.0;  // given to the sound manager when 0 or more
        int    mPan = 0;        // given when not 0
    };

    class FontRes : public BaseRes {
    public:
        FontRes() { mKind = KIND_FONT; }
        void DeleteResource() override;

        Font*       mFont = nullptr;       // owned while loaded
        Image*      mFontImage = nullptr;  // owned; an older-form font's glyph image
        std::string mImagePath;
        std::string mTags;
        bool        mSysFont = false;
        bool        mBold = false;
        bool        mItalic = false;
        bool        mUnderline = false;
        bool        mShadow = false;
        int         mPointSize = 0;
    };

    using ResMap = std::map<std::string, BaseRes*>;
    using ResList = std::list<BaseRes*>;

    explicit ResourceManager(TalvoAppBase* app);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Manifest reading. Each returns false once an error is recorded.
    virtual bool ParseCommonResource(XMLElement& element, BaseRes* res, ResMap& map);
    virtual bool ParseSoundResource(XMLElement& element);
    virtual bool ParseImageResource(XMLElement& element);
    virtual bool ParseFontResource(XMLElement& element);
    /// Always true.
    virtual bool ParseSetDefaults(XMLElement& element);
    /// One Resources section after its start tag, through its end tag.
    virtual bool ParseResources();

    /// Releases the payloads of the map's records whose group is exactly
    /// group (every record for an empty name).
    virtual void DeleteResources(ResMap& map, const std::string& group);

    virtual bool DoLoadImage(ImageRes* res);
    virtual bool DoLoadFont(FontRes* res);
    virtual bool DoLoadSound(SoundRes* res);

    virtual ~ResourceManager();

    /// Loads the next record of the started group that needs it; true when
    /// it loaded one. False at the end of the group or after a failure.
    virtual bool LoadNextResource();
    virtual void ResourceLoadedHook(BaseRes* res);
    /// Clears the error and points the loading cursor at the group (found
    /// without regard to case).
    virtual void StartLoadResources(const std::string& group);
    /// Loads every record of the group not loaded yet; true when no error.
    virtual bool LoadResources(const std::string& group);

    /// The loaded resource of that string id (exact match); otherwise records
    /// "… resource not found: id" and throws with the first error recorded.
    virtual SharedImageRef GetImageThrow(const std::string& id);
    virtual int            GetSoundThrow(const std::string& id);
    virtual Font*          GetFontThrow(const std::string& id);

    /// Releases the group's payloads (records whose group is exactly group;
    /// every record for an empty name) and forgets it as loaded.
    virtual void DeleteResources(const std::string& group);

    /// Reads a whole manifest into records; true when no error was recorded.
    bool ParseResourcesFile(const std::string& fileName);
    /// The manifest's body after its ResourceManifest start tag.
    bool DoParseResources();

    bool LoadAlphaImage(ImageRes* res, DDImage* image);
    bool LoadAlphaGridImage(ImageRes* res, DDImage* image);

    /// The loaded font, or null; records nothing.
    Font* GetFont(const std::string& id);

    /// Records of a group that are not program-made (group compared exactly;
    /// every record of the map for an empty name).
    int GetNumResources(const std::string& group, ResMap& map);
    int GetNumImages(const std::string& group);
    int GetNumSounds(const std::string& group);
    int GetNumFonts(const std::string& group);
    int GetNumResources(const std::string& group);

    /// Releases and deletes every record of the map.
    void DeleteMap(ResMap& map);

    /// Keeps the first error since the last clear; always false.
    bool        Fail(const std::string& text);
    bool        HadError() const { return mHadError; }
    std::string GetErrorText() const { return mErrorText; }

    std::set<std::string, StringLessNoCase>      mLoadedGroupNames;
    ResMap                                       mImages;  // owned records
    ResMap                                       mSounds;  // owned records
    ResMap                                       mFonts;   // owned records
    XMLParser*                                   mParser;  // owned while a manifest is read
    std::string                                  mErrorText;
    bool                                         mHadError;
    TalvoAppBase*                                mApp;  // borrowed
    std::string                                  mCurGroupName;
    std::string                                  mPathPrefix;  // empty, or ending in "/"
    std::string                                  mIdPrefix;
    bool                                         mProgramResMayBeMissing;
    bool                                         mAllowRedefinition;
    bool                                         mLastWasRedefinition;
    std::map<std::string, ResList, StringLessNoCase> mGroups;  // borrowed records, declaration order
    ResList*                                     mLoadList;
    ResList::iterator                            mLoadPos;
};

/// Parses a comma-separated list of integers, each read as with atoi:
/// "3,5,,7" gives 3, 5, 0, 7; an empty text one 0; a trailing comma adds a 0.
void ReadIntVector(const std::string& text, std::vector<int>& list);

} // namespace Talvo
