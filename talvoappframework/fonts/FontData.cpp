#include "talvoappframework/fonts/FontData.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/fonts/ListDataElement.h"
#include "talvoappframework/graphics/MemoryImage.h"
#include "talvoappframework/core/PathHelpers.h"
#include "talvoappframework/fonts/SingleDataElement.h"
#include "talvoappframework/app/TalvoAppBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace Talvo {

namespace {

// A define may copy others twice over, so a few lines of descriptor could
// otherwise ask for an exponential number of values.
constexpr size_t kMaxDefineValues = 65536;

size_t CountValues(const DataElement* e, size_t limit)
{
    if (e == nullptr || !e->mIsList)
        return 1;
    size_t n = 1;
    for (const DataElement* child : static_cast<const ListDataElement*>(e)->mElements) {
        n += CountValues(child, limit);
        if (n > limit)
            break;
    }
    return n;
}

const std::wstring& TokenText(const DataElement* e)
{
    return static_cast<const SingleDataElement*>(e)->mWideText;
}

// Low bytes, ending at the first 0 low byte, as toNarrowString does, but
// without its length limit: command texts in messages may be long.
std::string NarrowText(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const char b = static_cast<char>(static_cast<uint32_t>(c) & 0xFF);
        if (b == 0)
            break;
        out += b;
    }
    return out;
}

bool ReadInt(const DataElement* e, int* out)
{
    if (e->mIsList)
        return false;
    return StringToIntWide(TokenText(e), out);
}

// 255 × the fraction, truncated, held to 0..255 (NaN gives 0).
int ColorChannel(double fraction)
{
    const double v = fraction * 255.0;
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<int>(v);
}

// The three check flags every command collects; the first one set is
// reported when the command has finished.
struct Checks {
    bool mWrongCount = false;
    bool mWrongKind = false;
    bool mSizeMismatch = false;
};

} // namespace

FontData::FontData()
{
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = static_cast<unsigned char>(i);
}

FontData::~FontData()
{
    for (auto& [name, value] : mDefines)
        delete value;
    for (auto& [name, value] : mWideDefines)
        delete value;
    mDefines.clear();
    mWideDefines.clear();
}

void FontData::DeRef()
{
    if (--mRefCount == 0)
        delete this;
}

bool FontData::Load(TalvoAppBase* app, const std::string& path)
{
    if (mInitialized)
        return false;
    mApp = app;
    mFontErrorHeader = "Font Descriptor Error in " + path + "\r\n";
    mSourceFile = path;
    mInitialized = LoadDescriptorWide(path);
    return true;
}

bool FontData::Error(const std::string& text)
{
    if (mApp == nullptr)
        return false;
    std::string message = mFontErrorHeader + text;
    if (!mWideCommandText.empty())
        message += " on Line " + StrFormat("%d:\r\n\r\n", mCommandLineNum) + NarrowText(mWideCommandText);
    mApp->Popup(message);
    return false;
}

bool FontData::DataToLayer(DataElement* element, FontLayer** layer)
{
    *layer = nullptr;
    if (element->mIsList)
        return false;
    auto it = mFontLayerMap.find(StringToUpper(static_cast<SingleDataElement*>(element)->mText));
    if (it == mFontLayerMap.end())
        return Error("Undefined Layer");
    *layer = it->second;
    return true;
}

bool FontData::DataToLayerWide(DataElement* element, FontLayer** layer)
{
    *layer = nullptr;
    if (element->mIsList)
        return false;
    auto it = mFontLayerMapWide.find(StringToUpperWide(TokenText(element)));
    if (it == mFontLayerMapWide.end())
        return Error("Undefined Layer");
    *layer = it->second;
    return true;
}

bool FontData::GetColorFromDataElement(DataElement* element, Color& color)
{
    if (element->mIsList) {
        std::vector<double> values;
        if (!DataToDoubleVector(element, &values) || values.size() != 4)
            return false;
        color = Color(ColorChannel(values[0]), ColorChannel(values[1]), ColorChannel(values[2]),
                      ColorChannel(values[3]));
        return true;
    }
    int packed = 0;
    if (!StringToInt(static_cast<SingleDataElement*>(element)->mText, &packed))
        return false;
    color = Color(packed);
    return true;
}

bool FontData::HandleCommand(const ListDataElement&)
{
    return Error("Unknown Command");
}

bool FontData::HandleCommandWide(const ListDataElement& command)
{
    const std::vector<DataElement*>& args = command.mElements;
    const std::wstring& name = TokenText(args[0]);
    const size_t count = args.size();
    Checks checks;

    // The layer named by args[1]; a failed lookup is a wrong kind.
    const auto layerArg = [&](FontLayer** layer) {
        if (!DataToLayerWide(args[1], layer)) {
            checks.mWrongKind = true;
            return false;
        }
        return true;
    };
    const auto finish = [&]() {
        if (checks.mWrongCount)
            return Error("Invalid Number of Parameters");
        if (checks.mWrongKind)
            return Error("Invalid Paramater Type");
        if (checks.mSizeMismatch)
            return Error("List Size Mismatch");
        return true;
    };
    const auto wantCount = [&](size_t wanted) {
        if (count != wanted) {
            checks.mWrongCount = true;
            return false;
        }
        return true;
    };
    // A layer and one integer for one of its fields.
    const auto setLayerInt = [&](int FontLayer::*field) {
        if (!wantCount(3))
            return finish();
        FontLayer* layer = nullptr;
        int value = 0;
        const bool found = layerArg(&layer);
        if (!ReadInt(args[2], &value))
            checks.mWrongKind = true;
        else if (found)
            layer->*field = value;
        return finish();
    };
    // A layer, a list of characters and a parallel list; apply(layer, ch, i).
    const auto perChar = [&](auto&& convert, auto&& apply, size_t charsPerEntry) {
        if (!wantCount(4))
            return finish();
        FontLayer* layer = nullptr;
        const bool found = layerArg(&layer);
        std::vector<std::wstring> chars;
        const bool charsOk = DataToStringVectorWide(args[2], &chars);
        size_t size = 0;
        const bool valuesOk = convert(args[3], &size);
        if (!charsOk || !valuesOk)
            checks.mWrongKind = true;
        else if (chars.size() != size)
            checks.mSizeMismatch = true;
        else if (found) {
            for (size_t i = 0; i < chars.size(); ++i) {
                if (chars[i].size() != charsPerEntry || !apply(layer, chars[i], i))
                    checks.mWrongKind = true;
            }
        }
        return finish();
    };
    const auto upperNarrow = [](const std::wstring& text) { return StringToUpper(NarrowText(text)); };

    if (name == L"Define") {
        if (!wantCount(3))
            return finish();
        if (args[1]->mIsList || IsImmediateWide(TokenText(args[1]))) {
            checks.mWrongKind = true;
            return finish();
        }
        const std::wstring key = StringToUpperWide(TokenText(args[1]));
        auto old = mWideDefines.find(key);
        if (old != mWideDefines.end()) {
            delete old->second;
            mWideDefines.erase(old);
        }
        DataElement* value = nullptr;
        if (!args[2]->mIsList) {
            DataElement* other = DereferenceWide(TokenText(args[2]));
            value = other != nullptr ? other->Duplicate() : args[2]->Duplicate();
        } else {
            auto list = std::make_unique<ListDataElement>();
            if (!GetValuesWide(static_cast<ListDataElement*>(args[2]), list.get()))
                return false;
            value = list.release();
        }
        if (CountValues(value, kMaxDefineValues) > kMaxDefineValues) {
            delete value;
            checks.mWrongKind = true;
            return finish();
        }
        mWideDefines[key] = value;
        return finish();
    }

    if (name == L"CreateHorzSpanRectList") {
        if (!wantCount(4))
            return finish();
        std::vector<int> rect;
        std::vector<int> widths;
        if (args[1]->mIsList)
            checks.mWrongKind = true;
        if (!DataToIntVectorWide(args[2], &rect) || rect.size() != 4)
            checks.mWrongKind = true;
        if (!DataToIntVectorWide(args[3], &widths))
            checks.mWrongKind = true;
        if (checks.mWrongKind)
            return finish();
        auto list = std::make_unique<ListDataElement>();
        int64_t x = rect[0];
        for (int width : widths) {
            if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) {
                checks.mWrongKind = true;  // the strip runs past what a rectangle can hold
                return finish();
            }
            auto* entry = new ListDataElement();
            for (int v : {static_cast<int>(x), rect[1], width, rect[3]}) {
                const std::string digits = StrFormat("%d", v);
                entry->mElements.push_back(
                    new SingleDataElement(toWideString(digits.c_str(), static_cast<int>(digits.size()))));
            }
            list->mElements.push_back(entry);
            x += width;
        }
        const std::wstring key = StringToUpperWide(TokenText(args[1]));
        auto old = mWideDefines.find(key);
        if (old != mWideDefines.end()) {
            delete old->second;
            mWideDefines.erase(old);
        }
        mWideDefines[key] = list.release();
        return finish();
    }

    if (name == L"SetDefaultPointSize") {
        if (!wantCount(2))
            return finish();
        int value = 0;
        if (!ReadInt(args[1], &value))
            checks.mWrongKind = true;
        else
            mDefaultPointSize = value;
        return finish();
    }

    if (name == L"SetCharMap") {
        if (!wantCount(3))
            return finish();
        std::vector<std::wstring> sources;
        std::vector<std::wstring> replacements;
        const bool a = DataToStringVectorWide(args[1], &sources);
        const bool b = DataToStringVectorWide(args[2], &replacements);
        if (!a || !b)
            checks.mWrongKind = true;
        else if (sources.size() != replacements.size())
            checks.mSizeMismatch = true;
        else {
            for (size_t i = 0; i < sources.size(); ++i) {
                if (sources[i].size() != 1 || replacements[i].size() != 1) {
                    checks.mWrongKind = true;
                    continue;
                }
                mCharMap[static_cast<uint32_t>(sources[i][0]) & 255] =
                    static_cast<unsigned char>(static_cast<uint32_t>(replacements[i][0]) & 255);
            }
        }
        return finish();
    }

    if (name == L"CreateLayer" || name == L"CreateLayerFrom") {
        const bool from = name == L"CreateLayerFrom";
        if (!wantCount(from ? 3 : 2))
            return finish();
        if (args[1]->mIsList)
            checks.mWrongKind = true;
        FontLayer* source = nullptr;
        if (from && !DataToLayerWide(args[2], &source))
            checks.mWrongKind = true;
        if (checks.mWrongKind)
            return finish();
        if (from)
            mFontLayerList.push_back(*source);
        else
            mFontLayerList.emplace_back(this);
        const std::wstring key = StringToUpperWide(TokenText(args[1]));
        if (!mFontLayerMapWide.emplace(key, &mFontLayerList.back()).second)
            Error("Layer Already Exists");
        return finish();
    }

    if (name == L"LayerRequireTags" || name == L"LayerExcludeTags") {
        if (!wantCount(3))
            return finish();
        FontLayer* layer = nullptr;
        const bool found = layerArg(&layer);
        std::vector<std::wstring> tags;
        if (!DataToStringVectorWide(args[2], &tags))
            checks.mWrongKind = true;
        else if (found) {
            auto& list = name == L"LayerRequireTags" ? layer->mRequiredTags : layer->mExcludedTags;
            for (const std::wstring& tag : tags)
                list.push_back(upperNarrow(tag));
        }
        return finish();
    }

    if (name == L"LayerPointRange") {
        if (!wantCount(4))
            return finish();
        FontLayer* layer = nullptr;
        const bool found = layerArg(&layer);
        int low = 0;
        int high = 0;
        if (args[2]->mIsList || args[3]->mIsList || !ReadInt(args[2], &low) || !ReadInt(args[3], &high))
            checks.mWrongKind = true;
        else if (found) {
            layer->mMinPointSize = low;
            layer->mMaxPointSize = high;
        }
        return finish();
    }

    if (name == L"LayerSetPointSize")
        return setLayerInt(&FontLayer::mPointSize);
    if (name == L"LayerSetHeight")
        return setLayerInt(&FontLayer::mHeight);
    if (name == L"LayerSetAscent")
        return setLayerInt(&FontLayer::mAscent);
    if (name == L"LayerSetAscentPadding")
        return setLayerInt(&FontLayer::mAscentPadding);
    if (name == L"LayerSetLineSpacingOffset")
        return setLayerInt(&FontLayer::mLineSpacingOffset);
    if (name == L"LayerSetSpacing")
        return setLayerInt(&FontLayer::mSpacing);
    if (name == L"LayerSetBaseOrder")
        return setLayerInt(&FontLayer::mBaseOrder);

    if (name == L"LayerSetImage") {
        if (!wantCount(3))
            return finish();
        FontLayer* layer = nullptr;
        const bool found = layerArg(&layer);
        std::wstring file;
        if (!DataToStringWide(args[2], &file))
            checks.mWrongKind = true;
        if (!found || checks.mWrongKind)
            return finish();
        const std::string path = GetPathFrom(NarrowText(file), RemoveTrailingSlash(GetFileDir(mSourceFile)));
        bool isNew = false;
        SharedImageRef image;
        if (mApp != nullptr)
            image = mApp->GetSharedImage(path, "", &isNew);
        MemoryImage* memoryImage = image;
        if (memoryImage == nullptr)
            return Error("Failed to Load Image");
        if (isNew)
            memoryImage->Palletize();
        layer->mImage = image;
        return finish();
    }

    if (name == L"LayerSetDrawMode") {
        if (!wantCount(3))
            return finish();
        FontLayer* layer = nullptr;
        const bool found = layerArg(&layer);
        int mode = 0;
        if (!ReadInt(args[2], &mode) || (mode != 0 && mode != 1))
            checks.mWrongKind = true;
        else if (found)
            layer->mDrawMode = mode;
        return finish();
    }

    if (name == L"LayerSetColorMult" || name == L"LayerSetColorAdd") {
        if (!wantCount(3))
            return finish();
        FontLayer* layer = nullptr;
        const bool found = layerArg(&layer);
        std::vector<double> values;
        if (!DataToDoubleVectorWide(args[2], &values) || values.size() != 4)
            checks.mWrongKind = true;
        else if (found) {
            const Color color(ColorChannel(values[0]), ColorChannel(values[1]), ColorChannel(values[2]),
                              ColorChannel(values[3]));
            (name == L"LayerSetColorMult" ? layer->mColorMult : layer->mColorAdd) = color;
        }
        return finish();
    }

    if (name == L"LayerSetOffset") {
        if (!wantCount(3))
            return finish();
        FontLayer* layer = nullptr;
        const bool found = layerArg(&layer);
        std::vector<int> values;
        if (!DataToIntVectorWide(args[2], &values) || values.size() != 2)
            checks.mWrongKind = true;
        else if (found)
            layer->mOffset = TPoint<int>(values[0], values[1]);
        return finish();
    }

    if (name == L"LayerSetCharWidths" || name == L"LayerSetCharOrders") {
        const bool widths = name == L"LayerSetCharWidths";
        std::vector<int> values;
        return perChar(
            [&](DataElement* e, size_t* size) {
                const bool ok = DataToIntVectorWide(e, &values);
                *size = values.size();
                return ok;
            },
            [&](FontLayer* layer, const std::wstring& ch, size_t i) {
                CharData& data = layer->mCharDataMap[ch[0]];
                (widths ? data.mWidth : data.mOrder) = values[i];
                return true;
            },
            1);
    }

    if (name == L"LayerSetKerningPairs") {
        std::vector<int> values;
        return perChar(
            [&](DataElement* e, size_t* size) {
                const bool ok = DataToIntVectorWide(e, &values);
                *size = values.size();
                return ok;
            },
            [&](FontLayer* layer, const std::wstring& pair, size_t i) {
                layer->mCharDataMap[pair[0]].mKerningOffsets[pair[1]] = values[i];
                return true;
            },
            2);
    }

    if (name == L"LayerSetCharOffsets") {
        ListDataElement values;
        return perChar(
            [&](DataElement* e, size_t* size) {
                const bool ok = DataToListWide(e, &values);
                *size = values.mElements.size();
                return ok;
            },
            [&](FontLayer* layer, const std::wstring& ch, size_t i) {
                std::vector<int> offset;
                if (!values.mElements[i]->mIsList || !DataToIntVectorWide(values.mElements[i], &offset) ||
                    offset.size() != 2)
                    return false;
                layer->mCharDataMap[ch[0]].mOffset = TPoint<int>(offset[0], offset[1]);
                return true;
            },
            1);
    }

    if (name == L"LayerSetImageMap") {
        if (!wantCount(4))
            return finish();
        FontLayer* layer = nullptr;
        const bool found = layerArg(&layer);
        std::vector<std::wstring> chars;
        ListDataElement rects;
        const bool charsOk = DataToStringVectorWide(args[2], &chars);
        const bool rectsOk = DataToListWide(args[3], &rects);
        if (!charsOk || !rectsOk)
            checks.mWrongKind = true;
        else if (chars.size() != rects.mElements.size())
            checks.mSizeMismatch = true;
        if (!found || checks.mWrongKind || checks.mSizeMismatch)
            return finish();
        Image* image = layer->mImage;
        if (image == nullptr)
            return Error("Layer image not set");
        for (size_t i = 0; i < chars.size(); ++i) {
            std::vector<int> r;
            if (chars[i].size() != 1 || !rects.mElements[i]->mIsList ||
                !DataToIntVectorWide(rects.mElements[i], &r) || r.size() != 4) {
                checks.mWrongKind = true;
                continue;
            }
            // Negative sizes are refused too: they would pass the edge tests
            // and then make every later length negative.
            if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 ||
                static_cast<int64_t>(r[0]) + r[2] > image->mWidth ||
                static_cast<int64_t>(r[1]) + r[3] > image->mHeight)
                return Error("Image rectangle out of bounds");
            layer->mCharDataMap[chars[i][0]].mImageRect = TRect<int>(r[0], r[1], r[2], r[3]);
        }
        int64_t height = 0;
        for (const auto& [ch, data] : layer->mCharDataMap)
            height = std::max<int64_t>(height, static_cast<int64_t>(data.mImageRect.mHeight) + data.mOffset.mY);
        layer->mDefaultHeight = static_cast<int>(std::min<int64_t>(height, std::numeric_limits<int>::max()));
        return finish();
    }

    return Error("Unknown Command");
}

bool FontData::LoadLegacy(Image* image, const std::string& path)
{
    if (mInitialized)
        return false;
    mFontLayerList.emplace_back(this);
    FontLayer* layer = &mFontLayerList.back();
    mFontLayerMap[""] = layer;
    const int imageWidth = image != nullptr ? image->mWidth : 0;
    const int imageHeight = image != nullptr ? image->mHeight : 0;
    layer->mImage = dynamic_cast<MemoryImage*>(image);
    layer->mDefaultHeight = imageHeight;
    layer->mAscent = imageHeight;

    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (file == nullptr)
        return false;
    mSourceFile = path;

    int spaceWidth = 0;
    int ascent = layer->mAscent;
    if (std::fscanf(file.get(), "%d", &spaceWidth) == 1) {
        layer->mCharDataMap[L' '].mWidth = spaceWidth;
        if (std::fscanf(file.get(), "%d", &ascent) == 1)
            layer->mAscent = ascent;
    }

    int64_t x = 0;
    while (!std::feof(file.get())) {
        char text[2] = {0, 0};
        int width = 0;
        if (std::fscanf(file.get(), "%1s%d", text, &width) < 1 || text[0] == 0)
            break;
        // A negative width or a strip past the image would send every later
        // glyph rectangle outside the image.
        if (width < 0 || x + width > imageWidth)
            return false;
        CharData& data = layer->mCharDataMap[static_cast<wchar_t>(static_cast<unsigned char>(text[0]))];
        data.mImageRect = TRect<int>(static_cast<int>(x), 0, width, imageHeight);
        data.mWidth = width;
        x += width;
    }

    const auto widthOf = [&](int c) {
        auto it = layer->mCharDataMap.find(static_cast<wchar_t>(c));
        return it != layer->mCharDataMap.end() ? it->second.mWidth : 0;
    };
    for (int c = 'A'; c <= 'Z'; ++c) {
        if (widthOf(c) == 0 && widthOf(c + 32) != 0)
            mCharMap[c] = static_cast<unsigned char>(c + 32);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        if (widthOf(c) == 0 && widthOf(c - 32) != 0)
            mCharMap[c] = static_cast<unsigned char>(c - 32);
    }
    mInitialized = true;
    return true;
}

} // namespace Talvo
