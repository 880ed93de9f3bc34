/*
 * Reads an XML manifest of images, sounds and fonts into records, then loads the things they
 * describe group by group. Parsing goes from ParseResourcesFile through DoParseResources and
 * ParseResources to one parser per kind, each of which registers its record in a map by id and in
 * its group's load list. LoadResources, or StartLoadResources with repeated LoadNextResource
 * calls, walks such a list and fills the records; the getters then look them up by id. The maps
 * own the records, while the group lists only point at them. Errors go through Fail, and the
 * stored error flag stops further loading.
 */
#include "talvoappframework/resources/ResourceManager.h"

#include "imagelib/Image.h"
#include "imagelib/ImageLib.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/graphics/DDImage.h"
#include "talvoappframework/fonts/Font.h"
#include "talvoappframework/fonts/FontData.h"
#include "talvoappframework/fonts/ImageFont.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/sound/SoundManager.h"
#include "talvoappframework/fonts/SysFont.h"
#include "talvoappframework/app/TalvoAppBase.h"
#include "talvoappframework/resources/XMLElement.h"
#include "talvoappframework/resources/XMLParser.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace Talvo {

namespace {

// Bounds on what an animation may ask for: its cel arithmetic and total
// time are plain ints, and a frame list is built per cel.
constexpr int kMaxAnimFrames = 10000;
// With both limits reached, the frames of one list add up to 10000 * 100000 = 1000000000, still
// below the largest 32-bit int, 2147483647.
constexpr int kMaxAnimDelay = 100000;

// As atoi, but a number beyond int gives the nearest int instead of
// undefined behaviour.
int ReadInt(const char* text)
{
    // strtol itself stops at the ends of long, so the clamps below also hold for numbers too big
    // for long. Text that does not start with a number gives 0.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

const std::string* FindAttribute(const XMLElement& element, const char* name)
{
    const auto it = element.mAttributes.find(name);
    return it == element.mAttributes.end() ? nullptr : &it->second;
}

bool HasAttribute(const XMLElement& element, const char* name)
{
    return element.mAttributes.count(name) != 0;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsImageLoaded(ResourceManager::ImageRes* res)
{
    return static_cast<DDImage*>(res->mImage) != nullptr;
}

// An image or font counts as loaded when its pointer is set. A sound needs an id other than -1,
// because 0 is a usable sound id.
bool IsLoaded(ResourceManager::BaseRes* res)
{
    switch (res->mKind) {
    case ResourceManager::KIND_IMAGE: return IsImageLoaded(static_cast<ResourceManager::ImageRes*>(res));
    case ResourceManager::KIND_SOUND: return static_cast<ResourceManager::SoundRes*>(res)->mSoundId != -1;
    case ResourceManager::KIND_FONT:  return static_cast<ResourceManager::FontRes*>(res)->mFont != nullptr;
    default:                          return false;
    }
}

bool DelayOutOfRange(int delay)
{
    return delay > kMaxAnimDelay;
}

} // namespace

// Each number is read up to the next comma, and an entry without digits counts as 0, so the list
// never ends up empty: "10,,30" gives 10, 0, 30 and "5," gives 5, 0.
void ReadIntVector(const std::string& text, std::vector<int>& list)
{
    list.clear();
    std::string::size_type position = 0;
    for (;;) {
        list.push_back(ReadInt(text.c_str() + position));
        const std::string::size_type comma = text.find(',', position);
        if (comma == std::string::npos)
            break;
        position = comma + 1;
    }
}

// Texts that differ only in case are equal under this order, so a map sorted by it treats "Logo"
// and "LOGO" as one key.
bool StringLessNoCase::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void ResourceManager::ImageRes::DeleteResource()
{
    mImage.Release();
}

// The sound is released only if the way to the sound manager is complete, but the id is reset in
// any case. The record then counts as not loaded, and a second call releases nothing.
void ResourceManager::SoundRes::DeleteResource()
{
    if (mSoundId >= 0 && mManager != nullptr && mManager->mApp != nullptr && mManager->mApp->mSoundManager != nullptr)
        mManager->mApp->mSoundManager->ReleaseSound(static_cast<unsigned int>(mSoundId));
    mSoundId = -1;
}

// The pointers are cleared so that a repeated call is harmless and LoadNextResource sees the font
// as missing and loads it again.
void ResourceManager::FontRes::DeleteResource()
{
    delete mFont;
    mFont = nullptr;
    delete mFontImage;
    mFontImage = nullptr;
}

ResourceManager::ResourceManager(TalvoAppBase* app)
    : mParser(nullptr), mHadError(false), mApp(app), mProgramResMayBeMissing(false), mAllowRedefinition(false),
      mLastWasRedefinition(false), mLoadList(nullptr)
{
}

// Releasing a loaded sound goes through mApp and its sound manager, so an application given to the
// constructor must still be alive here.
ResourceManager::~ResourceManager()
{
    DeleteMap(mImages);
    DeleteMap(mSounds);
    DeleteMap(mFonts);
    delete mParser;
}

bool ResourceManager::Fail(const std::string& text)
{
    // Only the first error is kept: it is the one that explains the rest.
    if (mHadError)
        return false;
    mHadError = true;
    mErrorText = text;
    if (mParser != nullptr) {
        if (mParser->GetCurrentLineNum() > 0)
            mErrorText += StrFormat(" on Line %d", mParser->GetCurrentLineNum());
        if (!mParser->GetFileName().empty())
            mErrorText += " in File '" + mParser->GetFileName() + "'";
    }
    return false;
}

bool ResourceManager::ParseResourcesFile(const std::string& fileName)
{
    delete mParser;
    mParser = new XMLParser();
    if (!mParser->OpenFile(fileName))
        Fail("Resource file not found: " + fileName);

    XMLElement element;
    while (!mParser->HasFailed()) {
        if (!mParser->NextElement(&element)) {
            // A file that ends before its first tag leaves the reader's text
            // empty; "Expecting ResourceManifest tag" below then says it.
            if (mParser->HasFailed())
                Fail(mParser->GetErrorText());
            break;
        }
        if (element.mType == XMLElement::TYPE_START) {
            if (element.mValue == "ResourceManifest")
                return DoParseResources();
            break;
        }
    }

    // Fail keeps an earlier error, so this text counts only when nothing more exact was recorded.
    // DoParseResources is called even now because it deletes the parser and turns the stored error
    // into the result.
    Fail("Expecting ResourceManifest tag");
    return DoParseResources();
}

bool ResourceManager::DoParseResources()
{
    if (!mParser->HasFailed()) {
        XMLElement element;
        while (mParser->NextElement(&element)) {
            if (element.mType == XMLElement::TYPE_START) {
                if (element.mValue != "Resources") {
                    Fail("Invalid Section '" + element.mValue + "'");
                    break;
                }
                const std::string* id = FindAttribute(element, "id");
                mCurGroupName = id != nullptr ? *id : std::string();
                // The first mention of a group creates its list; a later Resources section with
                // the same id adds to that same list.
                mLoadList = &mGroups[mCurGroupName];
                if (mCurGroupName.empty()) {
                    Fail("No id specified.");
                    break;
                }
                if (!ParseResources())
                    break;
            } else if (element.mType == XMLElement::TYPE_TEXT) {
                Fail("Element Not Expected '" + element.mValue + "'");
                break;
            }
        }
    }
    // ParseResources can return false without recording anything when the reader stops, and the
    // reader's own text is picked up here. This has to come before the delete, since Fail also
    // asks the parser for line and file.
    if (mParser->HasFailed())
        Fail(mParser->GetErrorText());
    delete mParser;
    mParser = nullptr;
    // Parsing moved the list without a position in it: nothing is loaded
    // before a group is started.
    mLoadList = nullptr;
    return !mHadError;
}

// Reads the records of one Resources section. True means its end tag was reached; false means that
// an error was recorded or that the reader gave no further element, which DoParseResources then
// looks into.
bool ResourceManager::ParseResources()
{
    XMLElement element;
    for (;;) {
        if (!mParser->NextElement(&element))
            return false;
        switch (element.mType) {
        case XMLElement::TYPE_START: {
            bool ok;
            if (element.mValue == "Image")
                ok = ParseImageResource(element);
            else if (element.mValue == "Sound")
                ok = ParseSoundResource(element);
            else if (element.mValue == "Font")
                ok = ParseFontResource(element);
            else if (element.mValue == "SetDefaults")
                ok = ParseSetDefaults(element);
            else
                return Fail("Invalid Section '" + element.mValue + "'");
            if (!ok)
                return false;
            // A record holds no text and no children, so the very next element has to be an end
            // tag. Taking it here also means that an end tag met by the switch closes the whole
            // section.
            XMLElement end;
            if (!mParser->NextElement(&end))
                return false;
            if (end.mType != XMLElement::TYPE_END)
                return Fail("Unexpected element found.");
            break;
        }
        case XMLElement::TYPE_TEXT: return Fail("Element Not Expected '" + element.mValue + "'");
        case XMLElement::TYPE_END:  return true;
        default:                    break;
        }
    }
}

// Both prefixes are members and stay in force for all following records, in later sections too,
// until another SetDefaults replaces them. The path prefix gets a slash, the id prefix gets no
// separator: with path "images" and idprefix "IMAGE_", a record with path "logo" and id "LOGO"
// becomes "images/logo" and "IMAGE_LOGO".
bool ResourceManager::ParseSetDefaults(XMLElement& element)
{
    if (const std::string* path = FindAttribute(element, "path"))
        mPathPrefix = RemoveTrailingSlash(*path) + "/";
    if (const std::string* idPrefix = FindAttribute(element, "idprefix"))
        mIdPrefix = RemoveTrailingSlash(*idPrefix);
    return true;
}

// Fills the fields that all kinds share and registers the record. On success the map owns it; on
// false it was not stored anywhere, and the caller still has to delete it.
bool ResourceManager::ParseCommonResource(XMLElement& element, BaseRes* res, ResMap& map)
{
    mLastWasRedefinition = false;
    const std::string* path = FindAttribute(element, "path");
    if (path == nullptr || path->empty())
        return Fail("No path specified.");

    res->mAttributes = element.mAttributes;
    res->mProgramMade = false;
    // A leading '!' marks a special path, such as "!program", "!sys:" or "!ref:", which must not
    // get the folder prefix. Reading the first character is fine because empty paths were refused
    // above.
    if ((*path)[0] == '!') {
        res->mPath = *path;
        res->mProgramMade = *path == "!program";
    } else {
        res->mPath = mPathPrefix + *path;
    }

    // Without an id attribute the name is taken from the path; the id prefix goes in front in both
    // cases.
    const std::string* idValue = FindAttribute(element, "id");
    const std::string id = mIdPrefix + (idValue != nullptr ? *idValue : GetFileName(res->mPath, true));
    res->mGroup = mCurGroupName;
    res->mStringId = id;
    res->mManager = this;

    // emplace leaves an existing entry alone, so the first definition of an id stays. The flag
    // lets a caller tell this failure from the others.
    if (!map.emplace(id, res).second) {
        mLastWasRedefinition = true;
        return Fail("Resource already defined.");
    }
    if (mLoadList == nullptr)
        mLoadList = &mGroups[mCurGroupName];
    mLoadList->push_back(res);
    return true;
}

bool ResourceManager::ParseImageResource(XMLElement& element)
{
    auto* res = new ImageRes();
    // Deleting the record is right only here, before it is registered. The failures further down
    // return without deleting, because the map and the load list already point at it.
    if (!ParseCommonResource(element, res, mImages)) {
        delete res;
        return false;
    }

    // These switches go by the presence of the attribute and ignore its value: nopal="false" turns
    // palettising off just as nopal="true" does.
    res->mPalettize = !HasAttribute(element, "nopal");
    res->mA4R4G4B4 = HasAttribute(element, "a4r4g4b4");
    res->mDDSurface = HasAttribute(element, "ddsurface");
    if (HasAttribute(element, "nobits")) {
        res->mNoBits = true;
    } else {
        // The drawing mode is asked once, while parsing; a later change of mode does not alter the
        // records already read.
        const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
        res->mNoBits = HasAttribute(element, is3D ? "nobits3d" : "nobits2d");
    }
    res->mA8R8G8B8 = HasAttribute(element, "a8r8g8b8");
    res->mMinSubdivide = HasAttribute(element, "minsubdivide");
    res->mLookForAlpha = !HasAttribute(element, "noalpha");
    if (const std::string* alphaImage = FindAttribute(element, "alphaimage"))
        res->mAlphaImagePath = mPathPrefix + *alphaImage;
    res->mAlphaColor = 0xFFFFFF;
    // The colour is read as hexadecimal, so "FF0000" gives 0xFF0000; text that does not parse
    // leaves the default 0xFFFFFF.
    if (const std::string* alphaColor = FindAttribute(element, "alphacolor")) {
        unsigned int color = 0;
        if (std::sscanf(alphaColor->c_str(), "%x", &color) == 1)
            res->mAlphaColor = color;
    }
    if (const std::string* variant = FindAttribute(element, "variant"))
        res->mVariant = *variant;
    if (const std::string* alphaGrid = FindAttribute(element, "alphagrid"))
        res->mAlphaGridPath = mPathPrefix + *alphaGrid;
    // Cel arithmetic divides by these, so fewer than one counts as one.
    if (const std::string* rows = FindAttribute(element, "rows"))
        res->mRows = std::max(1, ReadInt(rows->c_str()));
    if (const std::string* cols = FindAttribute(element, "cols"))
        res->mCols = std::max(1, ReadInt(cols->c_str()));

    int animType = AnimNone;
    if (const std::string* anim = FindAttribute(element, "anim")) {
        const char* name = anim->c_str();
        if (strcasecmp(name, "none") == 0)
            animType = AnimNone;
        else if (strcasecmp(name, "once") == 0)
            animType = AnimOnce;
        else if (strcasecmp(name, "loop") == 0)
            animType = AnimLoop;
        else if (strcasecmp(name, "pingpong") == 0)
            animType = AnimPingPong;
        else
            return Fail("Invalid animation type.");
    }
    if (animType != AnimNone) {
        // Cels are counted along the longer side of the grid: one row of 12 columns gives 12 cels,
        // and so does one column of 12 rows.
        const int numCels = std::max(res->mRows, res->mCols);
        int beginDelay = 0;
        int endDelay = 0;
        res->mAnim.mAnimType = animType;
        if (const std::string* frameDelay = FindAttribute(element, "framedelay"))
            res->mAnim.mFrameDelay = ReadInt(frameDelay->c_str());
        if (const std::string* begin = FindAttribute(element, "begindelay"))
            beginDelay = ReadInt(begin->c_str());
        if (const std::string* end = FindAttribute(element, "enddelay"))
            endDelay = ReadInt(end->c_str());
        if (const std::string* perFrame = FindAttribute(element, "perframedelay"))
            ReadIntVector(*perFrame, res->mAnim.mPerFrameDelay);
        if (const std::string* frameMap = FindAttribute(element, "framemap"))
            ReadIntVector(*frameMap, res->mAnim.mFrameMap);

        // The total time is an int sum over every frame, and a ping-pong
        // animation builds a frame list per cel: refuse what would overflow.
        const int frames = std::max({numCels, static_cast<int>(std::min<std::size_t>(
                                                   res->mAnim.mFrameMap.size(), INT_MAX)),
                                     static_cast<int>(std::min<std::size_t>(res->mAnim.mPerFrameDelay.size(),
                                                                            INT_MAX))});
        // The delay limit covers the common delay, the first and last ones and every entry of the
        // per-frame list. The check has to come before Compute, which works with these numbers.
        const bool badDelay =
            DelayOutOfRange(res->mAnim.mFrameDelay) || DelayOutOfRange(beginDelay) || DelayOutOfRange(endDelay) ||
            std::any_of(res->mAnim.mPerFrameDelay.begin(), res->mAnim.mPerFrameDelay.end(), DelayOutOfRange);
        if (frames > kMaxAnimFrames || badDelay)
            return Fail("Animation too long.");
        res->mAnim.Compute(numCels, beginDelay, endDelay);
    }
    return true;
}

// The starting values mean "not given": DoLoadSound sets a base volume only from 0 upwards and a
// base pan only when it is not 0, and an id of -1 marks the sound as not loaded.
bool ResourceManager::ParseSoundResource(XMLElement& element)
{
    auto* res = new SoundRes();
    res->mSoundId = -1;
    res->mVolume = -1.0;
    res->mPan = 0;
    if (!ParseCommonResource(element, res, mSounds)) {
        delete res;
        return false;
    }
    if (const std::string* volume = FindAttribute(element, "volume")) {
        double value = 0.0;
        if (std::sscanf(volume->c_str(), "%lf", &value) == 1)
            res->mVolume = value;
    }
    if (const std::string* pan = FindAttribute(element, "pan"))
        res->mPan = ReadInt(pan->c_str());
    return true;
}

bool ResourceManager::ParseFontResource(XMLElement& element)
{
    auto* res = new FontRes();
    res->mFont = nullptr;
    res->mFontImage = nullptr;
    if (!ParseCommonResource(element, res, mFonts)) {
        delete res;
        return false;
    }
    // The path of the glyph image is kept as written, without the prefix from SetDefaults, unlike
    // the alpha files of an image.
    if (const std::string* image = FindAttribute(element, "image"))
        res->mImagePath = *image;
    if (const std::string* tags = FindAttribute(element, "tags"))
        res->mTags = *tags;

    if (StartsWith(res->mPath, "!sys:")) {
        res->mSysFont = true;
        // Drops the five characters of "!sys:", so "!sys:Sans" leaves the font name "Sans".
        res->mPath = res->mPath.substr(5);
        const std::string* size = FindAttribute(element, "size");
        if (size == nullptr)
            return Fail("SysFont needs point size");
        res->mPointSize = ReadInt(size->c_str());
        // A size without digits reads as 0 and is refused here as well.
        if (res->mPointSize <= 0)
            return Fail("SysFont needs point size");
        res->mBold = HasAttribute(element, "bold");
        res->mItalic = HasAttribute(element, "italic");
        res->mShadow = HasAttribute(element, "shadow");
        res->mUnderline = HasAttribute(element, "underline");
    } else {
        res->mSysFont = false;
    }
    return true;
}

// Clears the last error, then loads one record after another until LoadNextResource says false.
// That means either the end or a failure, and mHadError tells which. After a failure the group is
// not marked as loaded, but what was loaded stays, and a new attempt skips it.
bool ResourceManager::LoadResources(const std::string& group)
{
    mErrorText.clear();
    mHadError = false;
    StartLoadResources(group);
    while (LoadNextResource()) {
    }
    if (mHadError)
        return false;
    mLoadedGroupNames.insert(group);
    return true;
}

void ResourceManager::StartLoadResources(const std::string& group)
{
    mErrorText.clear();
    mHadError = false;
    mCurGroupName = group;
    // An unknown name creates an empty group, so loading it succeeds with nothing to do.
    mLoadList = &mGroups[group];
    mLoadPos = mLoadList->begin();
}

// Loads at most one resource per call, so a caller can do other work in between, such as drawing
// progress. Records made by the program and those already loaded are passed over within the same
// call. False means the list is finished, nothing was started or an error occurred.
bool ResourceManager::LoadNextResource()
{
    if (mHadError || mLoadList == nullptr)
        return false;
    while (mLoadPos != mLoadList->end()) {
        BaseRes* res = *mLoadPos;
        // The position moves on before the load, since every load below returns straight from the
        // loop.
        ++mLoadPos;
        if (res->mProgramMade || IsLoaded(res))
            continue;
        switch (res->mKind) {
        case KIND_IMAGE: return DoLoadImage(static_cast<ImageRes*>(res));
        case KIND_SOUND: return DoLoadSound(static_cast<SoundRes*>(res));
        case KIND_FONT:  return DoLoadFont(static_cast<FontRes*>(res));
        default:         break;
        }
    }
    return false;
}

// Does nothing here; it is called after a record has received its image, sound id or font, so the
// record it gets is complete.
void ResourceManager::ResourceLoadedHook(BaseRes*) {}

bool ResourceManager::DoLoadImage(ImageRes* res)
{
    if (mApp == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mPath.c_str()));
    bool isNew = false;
    // The colour travels in a global rather than as an argument, so it is set just for this read
    // and put back to 0xFFFFFF, or other image reads would pick it up.
    ImageLib::gAlphaComposeColor = static_cast<int>(res->mAlphaColor);
    SharedImageRef ref = mApp->GetSharedImage(res->mPath, res->mVariant, &isNew);
    ImageLib::gAlphaComposeColor = 0xFFFFFF;

    DDImage* image = ref;
    if (image == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mPath.c_str()));

    // The alpha files are merged only into a freshly read image; a shared
    // one has them already.
    if (isNew) {
        if (!res->mAlphaImagePath.empty() && !LoadAlphaImage(res, image))
            return false;
        if (!res->mAlphaGridPath.empty() && !LoadAlphaGridImage(res, image))
            return false;
    }

    image->CommitBits();
    // The record takes its reference only after the alpha files are merged; if one fails, the
    // record stays unloaded.
    res->mImage = ref;
    image->mPurgeBits = res->mNoBits;
    if (res->mDDSurface) {
        image->CommitBits();
        if (!image->mHasAlpha) {
            image->mWantSurface = true;
            image->mPurgeBits = true;
        }
    }
    // Palettising drops a surface, so an image that has one (a shared
    // image another record gave a surface) is only marked for it.
    if (res->mPalettize) {
        if (image->mSurface == nullptr)
            image->Palletize();
        else
            image->mWantPal = true;
    }
    if (res->mA4R4G4B4)
        image->mD3DFlags |= 4;
    if (res->mA8R8G8B8)
        image->mD3DFlags |= 8;
    if (res->mMinSubdivide)
        image->mD3DFlags |= 1;
    // A shared image may still carry the animation data of another record, which is freed first.
    // The image gets a copy of its own, so the record's data stays usable for a later load.
    if (res->mAnim.mAnimType != AnimNone) {
        delete image->mAnimInfo;
        image->mAnimInfo = new AnimInfo(res->mAnim);
    }
    // These values go to the image itself, so records sharing it overwrite each other's: the last
    // one loaded decides rows, columns and purging, whereas the flag bits above only add up.
    image->mNumRows = res->mRows;
    image->mNumCols = res->mCols;
    // Dropping the pixels comes last, after the merging and palettising steps have had their turn.
    if (image->mPurgeBits)
        image->PurgeBits();

    ResourceLoadedHook(res);
    return true;
}

// Takes the opacity of each pixel from a second image of the same size. A difference in size is an
// error, because both are walked with one index.
bool ResourceManager::LoadAlphaImage(ImageRes* res, DDImage* image)
{
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::GetImage(res->mAlphaImagePath, true));
    if (alpha == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mAlphaImagePath.c_str()));
    if (alpha->mWidth != image->mWidth || alpha->mHeight != image->mHeight)
        return Fail(StrFormat("AlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                              res->mAlphaImagePath.c_str()));

    uint32_t* bits = image->GetBits();
    const uint32_t* alphaBits = alpha->mBits;
    if (bits != nullptr && alphaBits != nullptr) {
        const std::size_t count = static_cast<std::size_t>(image->mWidth) * static_cast<std::size_t>(image->mHeight);
        // The lowest byte of the alpha image's pixel becomes the alpha and the colour stays:
        // 0xFF102030 with 0x00808080 gives 0x80102030.
        for (std::size_t i = 0; i < count; ++i)
            bits[i] = (bits[i] & 0x00FFFFFF) | (alphaBits[i] << 24);
    }
    image->BitsChanged();
    return true;
}

// Works like LoadAlphaImage, but the mask is the size of a single cel and is applied afresh to
// every cel of the image.
bool ResourceManager::LoadAlphaGridImage(ImageRes* res, DDImage* image)
{
    std::unique_ptr<ImageLib::Image> grid(ImageLib::GetImage(res->mAlphaGridPath, true));
    if (grid == nullptr)
        return Fail(StrFormat("Failed to load image: %s", res->mAlphaGridPath.c_str()));
    // The division rounds down, and pixels beyond the last full cel keep their alpha: a width of
    // 100 with 3 columns gives cels of 33, and the last pixel column is left alone.
    const int celWidth = image->mWidth / res->mCols;
    const int celHeight = image->mHeight / res->mRows;
    if (grid->mWidth != celWidth || grid->mHeight != celHeight)
        return Fail(StrFormat("GridAlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                              res->mAlphaGridPath.c_str()));

    uint32_t* bits = image->GetBits();
    const uint32_t* gridBits = grid->mBits;
    if (bits != nullptr && gridBits != nullptr) {
        const std::size_t width = static_cast<std::size_t>(image->mWidth);
        for (int row = 0; row < res->mRows; ++row) {
            for (int col = 0; col < res->mCols; ++col) {
                // Every cel starts again at the grid's first pixel.
                const uint32_t* src = gridBits;
                for (int y = 0; y < celHeight; ++y) {
                    uint32_t* dest = bits + (static_cast<std::size_t>(row) * celHeight + y) * width +
                                     static_cast<std::size_t>(col) * celWidth;
                    for (int x = 0; x < celWidth; ++x, ++src)
                        dest[x] = (dest[x] & 0x00FFFFFF) | (*src << 24);
                }
            }
        }
    }
    image->BitsChanged();
    return true;
}

bool ResourceManager::DoLoadSound(SoundRes* res)
{
    SoundManager* sounds = mApp != nullptr ? mApp->mSoundManager : nullptr;
    if (sounds == nullptr)
        return Fail(StrFormat("Failed to load sound: %s", res->mPath.c_str()));
    const int id = sounds->GetFreeSoundId();
    // A negative id means that the sound manager has no free place left.
    if (id < 0)
        return Fail("Out of free sound ids");
    if (!sounds->LoadSound(static_cast<unsigned int>(id), res->mPath))
        return Fail(StrFormat("Failed to load sound: %s", res->mPath.c_str()));
    if (res->mVolume >= 0.0)
        sounds->SetBaseVolume(static_cast<unsigned int>(id), res->mVolume);
    if (res->mPan != 0)
        sounds->SetBasePan(static_cast<unsigned int>(id), res->mPan);
    // The id is stored only after the sound has loaded, so a failed record keeps -1 and can be
    // tried again.
    res->mSoundId = id;
    ResourceLoadedHook(res);
    return true;
}

// Builds the font from one of four sources: a system font, a copy of another font record, a font
// description alone, or a description with a separate glyph image. It reaches the record only once
// it has proved usable.
bool ResourceManager::DoLoadFont(FontRes* res)
{
    Font* font = nullptr;
    if (res->mSysFont) {
        auto* sysFont = new SysFont(res->mPath, res->mPointSize, res->mBold, res->mItalic, res->mUnderline);
        sysFont->mShadow = res->mShadow;
        font = sysFont;
    } else if (res->mImagePath.empty()) {
        if (StartsWith(res->mPath, "!ref:")) {
            const std::string refId = res->mPath.substr(5);
            // GetFont does not load anything, so the font referred to must have been loaded before
            // this one, for instance by standing earlier in the same group.
            Font* other = GetFont(refId);
            if (other == nullptr)
                return Fail("Ref font not found: " + refId);
            // The record gets a duplicate because each record deletes its own font; a shared
            // pointer would be deleted twice.
            font = other->Duplicate();
        } else {
            font = new ImageFont(mApp, res->mPath);
        }
    } else {
        Image* image = mApp != nullptr ? mApp->GetImage(res->mImagePath, true) : nullptr;
        if (image == nullptr)
            return Fail(StrFormat("Failed to load image: %s", res->mImagePath.c_str()));
        // A glyph image kept from an earlier refused load is replaced, not leaked.
        delete res->mFontImage;
        res->mFontImage = image;
        font = new ImageFont(image, res->mPath);
    }

    // The type is tested rather than the branch taken, since a duplicate can be an image font too.
    // Such a font can exist without usable data, so that is checked before it is stored.
    if (auto* imageFont = dynamic_cast<ImageFont*>(font)) {
        if (imageFont->mFontData == nullptr || !imageFont->mFontData->mInitialized) {
            delete font;
            return Fail(StrFormat("Failed to load font: %s", res->mPath.c_str()));
        }
        if (!res->mTags.empty()) {
            static const char kSeparators[] = ", \r\n\t";
            // Splits the tags at any run of separators, so "a, b" adds "a" and then "b". For the
            // last tag end is npos, substr takes the rest, and start becomes npos, which ends the
            // loop.
            std::string::size_type start = res->mTags.find_first_not_of(kSeparators);
            while (start != std::string::npos) {
                const std::string::size_type end = res->mTags.find_first_of(kSeparators, start);
                imageFont->AddTag(res->mTags.substr(start, end - start));
                start = end == std::string::npos ? end : res->mTags.find_first_not_of(kSeparators, end);
            }
            imageFont->Prepare();
        }
    }

    res->mFont = font;
    ResourceLoadedHook(res);
    return true;
}

// Returns the loaded image or throws. The one exception is a record the program fills itself:
// while mProgramResMayBeMissing is set, it gives an empty reference.
SharedImageRef ResourceManager::GetImageThrow(const std::string& id)
{
    const auto it = mImages.find(id);
    if (it != mImages.end()) {
        auto* res = static_cast<ImageRes*>(it->second);
        if (IsImageLoaded(res))
            return res->mImage;
        if (mProgramResMayBeMissing && res->mProgramMade)
            return SharedImageRef();
    }
    Fail(StrFormat("Image resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

int ResourceManager::GetSoundThrow(const std::string& id)
{
    const auto it = mSounds.find(id);
    if (it != mSounds.end()) {
        auto* res = static_cast<SoundRes*>(it->second);
        if (res->mSoundId != -1)
            return res->mSoundId;
        if (mProgramResMayBeMissing && res->mProgramMade)
            return -1;
    }
    Fail(StrFormat("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

// The font still belongs to its record: the pointer is good only until the record's resources are
// deleted.
Font* ResourceManager::GetFontThrow(const std::string& id)
{
    const auto it = mFonts.find(id);
    if (it != mFonts.end()) {
        auto* res = static_cast<FontRes*>(it->second);
        if (res->mFont != nullptr)
            return res->mFont;
        if (mProgramResMayBeMissing && res->mProgramMade)
            return nullptr;
    }
    Fail(StrFormat("Font resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

// Never records an error; null stands both for an unknown id and for a font not loaded yet.
Font* ResourceManager::GetFont(const std::string& id)
{
    const auto it = mFonts.find(id);
    return it == mFonts.end() ? nullptr : static_cast<FontRes*>(it->second)->mFont;
}

// An empty group name counts the whole map, including records made by the program. A named group
// leaves those out, which matches what LoadNextResource would load.
int ResourceManager::GetNumResources(const std::string& group, ResMap& map)
{
    if (group.empty())
        return static_cast<int>(map.size());
    int count = 0;
    for (const auto& entry : map) {
        if (entry.second->mGroup == group && !entry.second->mProgramMade)
            ++count;
    }
    return count;
}

int ResourceManager::GetNumImages(const std::string& group)
{
    return GetNumResources(group, mImages);
}

int ResourceManager::GetNumSounds(const std::string& group)
{
    return GetNumResources(group, mSounds);
}

int ResourceManager::GetNumFonts(const std::string& group)
{
    return GetNumResources(group, mFonts);
}

int ResourceManager::GetNumResources(const std::string& group)
{
    return GetNumImages(group) + GetNumSounds(group) + GetNumFonts(group);
}

// Releases the images, sounds or fonts but keeps the records, so the group can be loaded again
// without parsing the manifest. An empty group name stands for all groups.
void ResourceManager::DeleteResources(ResMap& map, const std::string& group)
{
    for (auto& entry : map) {
        if (group.empty() || entry.second->mGroup == group)
            entry.second->DeleteResource();
    }
}

void ResourceManager::DeleteResources(const std::string& group)
{
    DeleteResources(mImages, group);
    DeleteResources(mSounds, group);
    DeleteResources(mFonts, group);
    mLoadedGroupNames.erase(group);
}

// Deletes the records as well, unlike DeleteResources. The lists in mGroups still point at them
// afterwards and must not be walked again, which holds in the destructor.
void ResourceManager::DeleteMap(ResMap& map)
{
    for (auto& entry : map) {
        entry.second->DeleteResource();
        delete entry.second;
    }
    map.clear();
}

} // namespace Talvo
