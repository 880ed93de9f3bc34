/*
 * Builds a font's layers, character map and defines from a descriptor, or from an image with a
 * plain width file. Load hands the text to the inherited parser, which passes each command to
 * HandleCommandWide; that finds the handler in a table and runs it. Handlers note argument faults
 * in a shared Command record and end in Finish, which turns the record into an error or an
 * acceptance. Commands take effect at once and in file order, so a layer must be created before it
 * is named, and must have its image before its image map.
 */
#include "talvoappframework/fonts/FontData.h"

#include "talvoappframework/core/Color.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/graphics/Image.h"
#include "talvoappframework/fonts/ImageFont.h"  // toNarrowString of a wide string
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

// What all defines together may hold (values plus token characters): a
// few hundred lines that each copy one big define would otherwise ask for
// gigabytes.
constexpr size_t kMaxDefinesSize = size_t{1} << 18;

// The cast is unchecked: callers must have ruled out a list first.
const std::wstring& TokenText(const DataElement* e)
{
    return static_cast<const SingleDataElement*>(e)->mWideText;
}

// The token's own text is converted, with no lookup among the defines, so a define's name is not
// replaced by its value here.
bool ReadInt(const DataElement* e, int* out)
{
    if (e->mIsList)
        return false;
    return StringToIntWide(TokenText(e), out);
}

// 255 × the fraction, truncated, held to 0..255 (NaN gives 0).
int ColorChannel(double fraction)
{
    // A fraction of 0.5 gives 127.5 and so channel 127; 1.0 or more gives 255.
    const double v = fraction * 255.0;
    // Written as a negated test because NaN fails every comparison; v <= 0.0 would let it through
    // to the cast, which is undefined for NaN.
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<int>(v);
}

} // namespace

FontData::FontData()
{
    // Each code starts out mapped to itself; SetCharMap and LoadLegacy then change single entries.
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = static_cast<unsigned char>(i);
}

FontData::~FontData()
{
    // The values must go while this class is being destroyed, since the base destructor frees the
    // tables alone. Clearing the maps afterwards leaves it no dangling pointers.
    for (auto& [name, value] : mDefines)
        delete value;
    for (auto& [name, value] : mWideDefines)
        delete value;
    mDefines.clear();
    mWideDefines.clear();
}

void FontData::DeRef()
{
    // The object may be gone after this call, so a caller must not touch it again, and it must
    // have been made with new.
    if (--mRefCount == 0)
        delete this;
}

// The result tells only whether a load was attempted: it is false when the font is already
// initialised, and true even if the descriptor was refused. Success is recorded in mInitialized.
bool FontData::Load(TalvoAppBase* app, const std::string& path)
{
    if (mInitialized)
        return false;
    // These members are set before parsing because handlers and Error use them while the commands
    // run.
    mApp = app;
    mFontErrorHeader = "Font Descriptor Error in " + path + "\r\n";
    mSourceFile = path;
    mInitialized = LoadDescriptorWide(path);
    return true;
}

bool FontData::Error(const std::string& text)
{
    // With no application there is nowhere to show the message, so the text is dropped; the false
    // result still stops the command.
    if (mApp == nullptr)
        return false;
    std::string message = mFontErrorHeader + text;
    if (!mWideCommandText.empty())
        message += " on Line " + StrFormat("%d:\r\n\r\n", mCommandLineNum) + toNarrowString(mWideCommandText);
    mApp->Popup(message);
    return false;
}

bool FontData::DataToLayer(DataElement* element, FontLayer** layer)
{
    *layer = nullptr;
    if (element->mIsList)
        return false;
    // Searches the narrow map, which is separate from the wide one that CreateLayer fills.
    auto it = mFontLayerMap.find(StringToUpper(static_cast<SingleDataElement*>(element)->mText));
    if (it == mFontLayerMap.end())
        return Error("Undefined Layer");
    *layer = it->second;
    return true;
}

// A list fails without a message, whereas an unknown name raises its own error here. In both cases
// *layer is left null.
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
    // Two forms are accepted: a list of four fractions, scaled one by one, or a single integer
    // holding the packed colour. On failure color keeps its old value.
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

// Collects what is wrong with one command, so a handler can check several arguments before
// anything is reported.
struct FontData::Command {
    explicit Command(const ListDataElement& command) : mArgs(command.mElements) {}

    // A reference into the parser's list, so a Command must not outlive the handler call it was
    // made for.
    const std::vector<DataElement*>& mArgs;  // [0] is the command name
    bool mWrongCount = false;
    bool mWrongKind = false;
    bool mSizeMismatch = false;
};

// Names are compared exactly, letter case included.
const FontData::HandlerEntry FontData::kHandlers[] = {
    {L"Define", &FontData::HandleDefine},
    {L"CreateHorzSpanRectList", &FontData::HandleCreateHorzSpanRectList},
    {L"SetDefaultPointSize", &FontData::HandleSetDefaultPointSize},
    {L"SetCharMap", &FontData::HandleSetCharMap},
    {L"CreateLayer", &FontData::HandleCreateLayer},
    {L"CreateLayerFrom", &FontData::HandleCreateLayerFrom},
    {L"LayerRequireTags", &FontData::HandleLayerTags<&FontLayer::mRequiredTags>},
    {L"LayerExcludeTags", &FontData::HandleLayerTags<&FontLayer::mExcludedTags>},
    {L"LayerPointRange", &FontData::HandleLayerPointRange},
    {L"LayerSetPointSize", &FontData::HandleLayerInt<&FontLayer::mPointSize>},
    {L"LayerSetHeight", &FontData::HandleLayerInt<&FontLayer::mHeight>},
    {L"LayerSetImage", &FontData::HandleLayerSetImage},
    {L"LayerSetDrawMode", &FontData::HandleLayerSetDrawMode},
    {L"LayerSetColorMult", &FontData::HandleLayerColor<&FontLayer::mColorMult>},
    {L"LayerSetColorAdd", &FontData::HandleLayerColor<&FontLayer::mColorAdd>},
    {L"LayerSetAscent", &FontData::HandleLayerInt<&FontLayer::mAscent>},
    {L"LayerSetAscentPadding", &FontData::HandleLayerInt<&FontLayer::mAscentPadding>},
    {L"LayerSetLineSpacingOffset", &FontData::HandleLayerInt<&FontLayer::mLineSpacingOffset>},
    {L"LayerSetOffset", &FontData::HandleLayerSetOffset},
    {L"LayerSetCharWidths", &FontData::HandleCharInts<&CharData::mWidth>},
    {L"LayerSetSpacing", &FontData::HandleLayerInt<&FontLayer::mSpacing>},
    {L"LayerSetImageMap", &FontData::HandleLayerSetImageMap},
    {L"LayerSetCharOffsets", &FontData::HandleLayerSetCharOffsets},
    {L"LayerSetKerningPairs", &FontData::HandleLayerSetKerningPairs},
    {L"LayerSetBaseOrder", &FontData::HandleLayerInt<&FontLayer::mBaseOrder>},
    {L"LayerSetCharOrders", &FontData::HandleCharInts<&CharData::mOrder>},
};

bool FontData::HandleCommandWide(const ListDataElement& command)
{
    // Relies on the parser's promise that element 0 exists and is a token.
    const std::wstring& name = TokenText(command.mElements[0]);
    for (const HandlerEntry& entry : kHandlers) {
        if (name == entry.mName) {
            Command current(command);
            return (this->*entry.mHandler)(current);
        }
    }
    return Error("Unknown Command");
}

// Reports at most one fault, with a wrong count taking precedence over a wrong type, and that over
// a size mismatch. Error returns false, so the result doubles as the handler's verdict.
bool FontData::Finish(const Command& command)
{
    if (command.mWrongCount)
        return Error("Invalid Number of Parameters");
    if (command.mWrongKind)
        return Error("Invalid Paramater Type");
    if (command.mSizeMismatch)
        return Error("List Size Mismatch");
    return true;
}

// The count includes the command name, so a command with two arguments wants 3. Handlers call this
// before they index mArgs, as nothing else guards those accesses.
bool FontData::WantCount(Command& command, size_t count)
{
    if (command.mArgs.size() != count) {
        command.mWrongCount = true;
        return false;
    }
    return true;
}

// Needs at least one argument present. A failure is only flagged, which lets the handler go on and
// check the remaining arguments.
bool FontData::LayerArg(Command& command, FontLayer** layer)
{
    if (!DataToLayerWide(command.mArgs[1], layer)) {
        command.mWrongKind = true;
        return false;
    }
    return true;
}

// The shared body for commands of the form name, layer, characters, values. convert reads the
// fourth argument into storage the caller holds and reports its length; apply then writes value i
// for character string i. Nothing is written unless the layer was found, both lists converted and
// their lengths agree.
template <class Convert, class Apply>
bool FontData::PerChar(Command& command, Convert&& convert, Apply&& apply, size_t charsPerEntry)
{
    if (!WantCount(command, 4))
        return Finish(command);
    const std::vector<DataElement*>& args = command.mArgs;
    FontLayer* layer = nullptr;
    const bool found = LayerArg(command, &layer);
    std::vector<std::wstring> chars;
    const bool charsOk = DataToStringVectorWide(args[2], &chars);
    size_t size = 0;
    const bool valuesOk = convert(args[3], &size);
    if (!charsOk || !valuesOk)
        command.mWrongKind = true;
    else if (chars.size() != size)
        command.mSizeMismatch = true;
    else if (found) {
        for (size_t i = 0; i < chars.size(); ++i) {
            // The length test must come first, because apply indexes the string up to
            // charsPerEntry. A bad entry flags the command but does not end the loop, so the good
            // entries are still stored.
            if (chars[i].size() != charsPerEntry || !apply(layer, chars[i], i))
                command.mWrongKind = true;
        }
    }
    return Finish(command);
}

void FontData::RemoveDefine(const std::wstring& key)
{
    auto old = mWideDefines.find(key);
    if (old == mWideDefines.end())
        return;
    size_t size = 0;
    // The cost is measured again rather than stored with the define. A stored value passed this
    // limit on entry, so the count is complete.
    ValueFits(old->second, kMaxDefinesSize, &size);
    // Taking the smaller number keeps the unsigned total from wrapping below zero.
    mDefinesSize -= std::min(size, mDefinesSize);
    delete old->second;
    mWideDefines.erase(old);
}

// Takes ownership of value whatever the outcome: it ends up in the table or is deleted. The caller
// must not use or free it afterwards.
bool FontData::StoreDefine(const std::wstring& key, DataElement* value)
{
    // Dropping the old value first returns its cost to the budget before the new one is measured.
    // If the new one is then too large, the name is left undefined.
    RemoveDefine(key);
    size_t size = 0;
    // The limit passed is what remains of the budget. The stored total never exceeds
    // kMaxDefinesSize, so the subtraction cannot wrap. A list of two three-letter tokens costs 1 +
    // 2 × (1 + 3) = 9.
    if (!ValueFits(value, kMaxDefinesSize - mDefinesSize, &size)) {
        delete value;
        return Error("Defines Too Large");
    }
    mDefinesSize += size;
    mWideDefines[key] = value;
    return true;
}

bool FontData::HandleDefine(Command& command)
{
    if (!WantCount(command, 3))
        return Finish(command);
    const std::vector<DataElement*>& args = command.mArgs;
    // A name starting with a digit, a sign or a quote would be read as a literal value wherever it
    // was used in a list, so it is refused.
    if (args[1]->mIsList || IsImmediateWide(TokenText(args[1]))) {
        command.mWrongKind = true;
        return Finish(command);
    }
    const std::wstring key = StringToUpperWide(TokenText(args[1]));
    // The old value goes before the new one is read, so a define naming
    // itself finds nothing.
    RemoveDefine(key);
    DataElement* value = nullptr;
    if (!args[2]->mIsList) {
        // A token naming a define gets a copy of that define's value, and any other token is
        // copied as it stands. After A is defined as 5 and B as A, B owns its own 5, and
        // redefining A later leaves B alone.
        DataElement* other = DereferenceWide(TokenText(args[2]));
        value = other != nullptr ? other->Duplicate() : args[2]->Duplicate();
    } else {
        // The smart pointer frees a half-filled list if resolving fails; release hands the
        // finished one on to StoreDefine.
        auto list = std::make_unique<ListDataElement>();
        if (!GetValuesWide(static_cast<ListDataElement*>(args[2]), list.get()))
            return false;
        value = list.release();
    }
    if (!StoreDefine(key, value))
        return false;
    return Finish(command);
}

// Defines a list of rectangles lying side by side, all with the same top and height. A base of
// (10, 0, 0, 20) with widths (5, 7) gives (10, 0, 5, 20) and (15, 0, 7, 20). The base's third
// number is required but not used.
bool FontData::HandleCreateHorzSpanRectList(Command& command)
{
    if (!WantCount(command, 4))
        return Finish(command);
    const std::vector<DataElement*>& args = command.mArgs;
    std::vector<int> rect;
    std::vector<int> widths;
    if (args[1]->mIsList)
        command.mWrongKind = true;
    if (!DataToIntVectorWide(args[2], &rect) || rect.size() != 4)
        command.mWrongKind = true;
    if (!DataToIntVectorWide(args[3], &widths))
        command.mWrongKind = true;
    // Leaving before anything is built keeps an existing define of the same name intact when an
    // argument is bad.
    if (command.mWrongKind)
        return Finish(command);
    auto list = std::make_unique<ListDataElement>();
    // Kept in 64 bits because the running sum can leave the int range. It is tested before each
    // cast, so every left edge that is stored is exact.
    int64_t x = rect[0];
    for (int width : widths) {
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) {
            command.mWrongKind = true;  // the strip runs past what a rectangle can hold
            return Finish(command);
        }
        auto* entry = new ListDataElement();
        for (int v : {static_cast<int>(x), rect[1], width, rect[3]}) {
            // Defines hold tokens, so the numbers go back to text; the command that later uses the
            // list converts them again.
            const std::string digits = StrFormat("%d", v);
            entry->mElements.push_back(
                new SingleDataElement(toWideString(digits.c_str(), static_cast<int>(digits.size()))));
        }
        list->mElements.push_back(entry);
        x += width;
    }
    if (!StoreDefine(StringToUpperWide(TokenText(args[1])), list.release()))
        return false;
    return Finish(command);
}

bool FontData::HandleSetDefaultPointSize(Command& command)
{
    if (!WantCount(command, 2))
        return Finish(command);
    int value = 0;
    if (!ReadInt(command.mArgs[1], &value))
        command.mWrongKind = true;
    else
        mDefaultPointSize = value;
    return Finish(command);
}

bool FontData::HandleSetCharMap(Command& command)
{
    if (!WantCount(command, 3))
        return Finish(command);
    std::vector<std::wstring> sources;
    std::vector<std::wstring> replacements;
    const bool a = DataToStringVectorWide(command.mArgs[1], &sources);
    const bool b = DataToStringVectorWide(command.mArgs[2], &replacements);
    if (!a || !b)
        command.mWrongKind = true;
    else if (sources.size() != replacements.size())
        command.mSizeMismatch = true;
    else {
        for (size_t i = 0; i < sources.size(); ++i) {
            // Each entry must be exactly one character. A bad pair is skipped and flagged while
            // the other pairs still take effect.
            if (sources[i].size() != 1 || replacements[i].size() != 1) {
                command.mWrongKind = true;
                continue;
            }
            // Only the low eight bits of each code count, which keeps the index inside the 256
            // entries. Mapping "a" to "A" sets entry 97 to 65.
            mCharMap[static_cast<uint32_t>(sources[i][0]) & 255] =
                static_cast<unsigned char>(static_cast<uint32_t>(replacements[i][0]) & 255);
        }
    }
    return Finish(command);
}

bool FontData::HandleCreateLayer(Command& command)
{
    if (!WantCount(command, 2))
        return Finish(command);
    if (command.mArgs[1]->mIsList) {
        command.mWrongKind = true;
        return Finish(command);
    }
    // A null source asks for a blank layer instead of a copy.
    return AddLayer(command, nullptr);
}

bool FontData::HandleCreateLayerFrom(Command& command)
{
    if (!WantCount(command, 3))
        return Finish(command);
    if (command.mArgs[1]->mIsList)
        command.mWrongKind = true;
    FontLayer* source = nullptr;
    // The source must already exist, since names are looked up at the moment the command runs.
    if (!DataToLayerWide(command.mArgs[2], &source))
        command.mWrongKind = true;
    if (command.mWrongKind)
        return Finish(command);
    return AddLayer(command, source);
}

// Appends a new layer, or a copy of source, under the name in the first
// argument; a name in use keeps its layer and the new one stays unnamed.
bool FontData::AddLayer(Command& command, FontLayer* source)
{
    // The name map keeps pointers to the list's elements, so the list must never move them when it
    // grows.
    if (source != nullptr)
        mFontLayerList.push_back(*source);
    else
        mFontLayerList.emplace_back(this);
    const std::wstring key = StringToUpperWide(TokenText(command.mArgs[1]));
    // emplace leaves an existing entry alone. The error is shown, yet Finish still accepts the
    // command, so the file goes on and later commands using the name reach the earlier layer. Keys
    // are upper-cased, so "Main" and "MAIN" collide.
    if (!mFontLayerMapWide.emplace(key, &mFontLayerList.back()).second)
        Error("Layer Already Exists");
    return Finish(command);
}

// The member pointer selects the required or the excluded tags, so one body serves both commands.
template <std::vector<std::string> FontLayer::*Tags> bool FontData::HandleLayerTags(Command& command)
{
    if (!WantCount(command, 3))
        return Finish(command);
    FontLayer* layer = nullptr;
    const bool found = LayerArg(command, &layer);
    std::vector<std::wstring> tags;
    if (!DataToStringVectorWide(command.mArgs[2], &tags))
        command.mWrongKind = true;
    else if (found) {
        // Tags are added to those already there, so repeating the command extends the set. They
        // are stored upper-cased, and code comparing against them has to use that form.
        for (const std::wstring& tag : tags)
            (layer->*Tags).push_back(StringToUpper(toNarrowString(tag)));
    }
    return Finish(command);
}

bool FontData::HandleLayerPointRange(Command& command)
{
    if (!WantCount(command, 4))
        return Finish(command);
    const std::vector<DataElement*>& args = command.mArgs;
    FontLayer* layer = nullptr;
    const bool found = LayerArg(command, &layer);
    int low = 0;
    int high = 0;
    // Both ends are read before either is stored, so a bad upper end does not leave half a range
    // behind.
    if (args[2]->mIsList || args[3]->mIsList || !ReadInt(args[2], &low) || !ReadInt(args[3], &high))
        command.mWrongKind = true;
    else if (found) {
        layer->mMinPointSize = low;
        layer->mMaxPointSize = high;
    }
    return Finish(command);
}

// Field is fixed at compile time by the handler table, which gives each plain integer setting of a
// layer its own instance of this body.
template <int FontLayer::*Field> bool FontData::HandleLayerInt(Command& command)
{
    if (!WantCount(command, 3))
        return Finish(command);
    FontLayer* layer = nullptr;
    int value = 0;
    const bool found = LayerArg(command, &layer);
    if (!ReadInt(command.mArgs[2], &value))
        command.mWrongKind = true;
    else if (found)
        layer->*Field = value;
    return Finish(command);
}

bool FontData::HandleLayerSetImage(Command& command)
{
    if (!WantCount(command, 3))
        return Finish(command);
    FontLayer* layer = nullptr;
    const bool found = LayerArg(command, &layer);
    std::wstring file;
    if (!DataToStringWide(command.mArgs[2], &file))
        command.mWrongKind = true;
    // Bad arguments end the command before any image is requested.
    if (!found || command.mWrongKind)
        return Finish(command);
    // The file name is taken relative to the descriptor's own directory, so mSourceFile has to be
    // set before this runs.
    const std::string path = GetPathFrom(toNarrowString(file), RemoveTrailingSlash(GetFileDir(mSourceFile)));
    bool isNew = false;
    SharedImageRef image;
    // Without an application the reference stays empty, and the command fails just as it does for
    // an image that cannot be loaded.
    if (mApp != nullptr)
        image = mApp->GetSharedImage(path, "", &isNew);
    MemoryImage* memoryImage = image;
    if (memoryImage == nullptr)
        return Error("Failed to Load Image");
    // The image may be shared with other users, so it is converted only by the request that first
    // brought it in.
    if (isNew)
        memoryImage->Palletize();
    layer->mImage = image;
    return Finish(command);
}

bool FontData::HandleLayerSetDrawMode(Command& command)
{
    if (!WantCount(command, 3))
        return Finish(command);
    FontLayer* layer = nullptr;
    const bool found = LayerArg(command, &layer);
    int mode = 0;
    // Only modes 0 and 1 are accepted; the value is not looked at unless the conversion succeeded.
    if (!ReadInt(command.mArgs[2], &mode) || (mode != 0 && mode != 1))
        command.mWrongKind = true;
    else if (found)
        layer->mDrawMode = mode;
    return Finish(command);
}

template <Color FontLayer::*Field> bool FontData::HandleLayerColor(Command& command)
{
    if (!WantCount(command, 3))
        return Finish(command);
    FontLayer* layer = nullptr;
    const bool found = LayerArg(command, &layer);
    std::vector<double> values;
    // Exactly four fractions are needed, used in the order given: (1, 1, 1, 0.5) becomes 255, 255,
    // 255, 127.
    if (!DataToDoubleVectorWide(command.mArgs[2], &values) || values.size() != 4)
        command.mWrongKind = true;
    else if (found)
        layer->*Field = Color(ColorChannel(values[0]), ColorChannel(values[1]), ColorChannel(values[2]),
                              ColorChannel(values[3]));
    return Finish(command);
}

bool FontData::HandleLayerSetOffset(Command& command)
{
    if (!WantCount(command, 3))
        return Finish(command);
    FontLayer* layer = nullptr;
    const bool found = LayerArg(command, &layer);
    std::vector<int> values;
    // Exactly two integers, the horizontal offset and then the vertical one.
    if (!DataToIntVectorWide(command.mArgs[2], &values) || values.size() != 2)
        command.mWrongKind = true;
    else if (found)
        layer->mOffset = TPoint<int>(values[0], values[1]);
    return Finish(command);
}

// Sets one integer field for a list of characters; Field chooses between width and order. The
// values live in this frame, so both lambdas can share them by reference for as long as PerChar
// runs.
template <int CharData::*Field> bool FontData::HandleCharInts(Command& command)
{
    std::vector<int> values;
    return PerChar(
        command,
        [&](DataElement* e, size_t* size) {
            const bool ok = DataToIntVectorWide(e, &values);
            *size = values.size();
            return ok;
        },
        [&](FontLayer* layer, const std::wstring& ch, size_t i) {
            // Indexing the map creates the entry for a character not seen before, so commands for
            // the same layer can describe its characters in any order.
            layer->mCharDataMap[ch[0]].*Field = values[i];
            return true;
        },
        1);
}

bool FontData::HandleLayerSetKerningPairs(Command& command)
{
    std::vector<int> values;
    return PerChar(
        command,
        [&](DataElement* e, size_t* size) {
            const bool ok = DataToIntVectorWide(e, &values);
            *size = values.size();
            return ok;
        },
        [&](FontLayer* layer, const std::wstring& pair, size_t i) {
            // The offset is filed under the first character and keyed by the second: "AV" with -2
            // sets the 'V' entry of 'A' to -2. The length of 2 passed below guarantees that both
            // characters exist.
            layer->mCharDataMap[pair[0]].mKerningOffsets[pair[1]] = values[i];
            return true;
        },
        2);
}

bool FontData::HandleLayerSetCharOffsets(Command& command)
{
    ListDataElement values;
    return PerChar(
        command,
        [&](DataElement* e, size_t* size) {
            const bool ok = DataToListWide(e, &values);
            *size = values.mElements.size();
            return ok;
        },
        [&](FontLayer* layer, const std::wstring& ch, size_t i) {
            std::vector<int> offset;
            // Each value must itself be a list of two integers. Returning false makes PerChar flag
            // the command, and this character keeps its previous offset.
            if (!values.mElements[i]->mIsList || !DataToIntVectorWide(values.mElements[i], &offset) ||
                offset.size() != 2)
                return false;
            layer->mCharDataMap[ch[0]].mOffset = TPoint<int>(offset[0], offset[1]);
            return true;
        },
        1);
}

// Checks its arguments like PerChar, but has a body of its own because it also needs the layer's
// image, and because a rectangle outside that image ends the command at once. Rectangles stored
// before that point stay.
bool FontData::HandleLayerSetImageMap(Command& command)
{
    if (!WantCount(command, 4))
        return Finish(command);
    const std::vector<DataElement*>& args = command.mArgs;
    FontLayer* layer = nullptr;
    const bool found = LayerArg(command, &layer);
    std::vector<std::wstring> chars;
    ListDataElement rects;
    const bool charsOk = DataToStringVectorWide(args[2], &chars);
    const bool rectsOk = DataToListWide(args[3], &rects);
    if (!charsOk || !rectsOk)
        command.mWrongKind = true;
    else if (chars.size() != rects.mElements.size())
        command.mSizeMismatch = true;
    if (!found || command.mWrongKind || command.mSizeMismatch)
        return Finish(command);
    Image* image = layer->mImage;
    if (image == nullptr)
        return Error("Layer image not set");
    for (size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> r;
        if (chars[i].size() != 1 || !rects.mElements[i]->mIsList ||
            !DataToIntVectorWide(rects.mElements[i], &r) || r.size() != 4) {
            command.mWrongKind = true;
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
    // The default height is the lowest bottom edge over all characters the layer knows, not just
    // those named here. Heights 10 and 12 with vertical offsets 3 and 0 give 13. Offsets set by a
    // later command are not counted until another image map is read.
    int64_t height = 0;
    for (const auto& [ch, data] : layer->mCharDataMap)
        height = std::max<int64_t>(height, static_cast<int64_t>(data.mImageRect.mHeight) + data.mOffset.mY);
    layer->mDefaultHeight = static_cast<int>(std::min<int64_t>(height, std::numeric_limits<int>::max()));
    return Finish(command);
}

// Reads a text file holding the width of the space, the ascent, and then a character and a width
// for each glyph, the glyphs standing side by side in the image. A failure can leave the new layer
// partly filled, with mInitialized still false.
bool FontData::LoadLegacy(Image* image, const std::string& path)
{
    if (mInitialized)
        return false;
    mFontLayerList.emplace_back(this);
    FontLayer* layer = &mFontLayerList.back();
    mFontLayerMap[""] = layer;
    const int imageWidth = image != nullptr ? image->mWidth : 0;
    const int imageHeight = image != nullptr ? image->mHeight : 0;
    // Null when there is no image or it is of another kind. The sizes above still come from the
    // image as passed.
    layer->mImage = dynamic_cast<MemoryImage*>(image);
    layer->mDefaultHeight = imageHeight;
    // Stands until the file supplies an ascent of its own.
    layer->mAscent = imageHeight;

    // Closes the file on each return path below; the deleter is not run when the open failed.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (file == nullptr)
        return false;
    mSourceFile = path;

    int spaceWidth = 0;
    int ascent = layer->mAscent;
    // The ascent is looked for only after a space width was read. The space gets a width but no
    // image rectangle.
    if (std::fscanf(file.get(), "%d", &spaceWidth) == 1) {
        layer->mCharDataMap[L' '].mWidth = spaceWidth;
        if (std::fscanf(file.get(), "%d", &ascent) == 1)
            layer->mAscent = ascent;
    }

    int64_t x = 0;
    while (!std::feof(file.get())) {
        char text[2] = {0, 0};
        int width = 0;
        // %1s skips white space and stores one character plus the terminator, which is why text
        // has two elements. A character with no number after it still counts as one item and gets
        // width 0.
        if (std::fscanf(file.get(), "%1s%d", text, &width) < 1 || text[0] == 0)
            break;
        // A negative width or a strip past the image would send every later
        // glyph rectangle outside the image.
        if (width < 0 || x + width > imageWidth)
            return false;
        // Going through unsigned char keeps bytes above 0x7F at 128 to 255 instead of making them
        // negative codes.
        CharData& data = layer->mCharDataMap[static_cast<wchar_t>(static_cast<unsigned char>(text[0]))];
        // With "A 10" and then "B 8", A starts at 0, B at 10 and the next glyph at 18. A repeated
        // character takes the later rectangle, while the earlier one still uses up its part of the
        // strip.
        data.mImageRect = TRect<int>(static_cast<int>(x), 0, width, imageHeight);
        data.mWidth = width;
        x += width;
    }

    // Uses find because indexing would add an empty entry for each letter asked about.
    const auto widthOf = [&](int c) {
        auto it = layer->mCharDataMap.find(static_cast<wchar_t>(c));
        return it != layer->mCharDataMap.end() ? it->second.mWidth : 0;
    };
    // A letter without a width borrows its other case, 32 codes away. If only 'a' has a width,
    // entry 65 becomes 97 and 'A' is treated as 'a'.
    for (int c = 'A'; c <= 'Z'; ++c) {
        if (widthOf(c) == 0 && widthOf(c + 32) != 0)
            mCharMap[c] = static_cast<unsigned char>(c + 32);
    }
    // The two loops cannot map a pair onto each other, since each needs one width to be zero and
    // the other not.
    for (int c = 'a'; c <= 'z'; ++c) {
        if (widthOf(c) == 0 && widthOf(c - 32) != 0)
            mCharMap[c] = static_cast<unsigned char>(c - 32);
    }
    // Set last, so the font counts as initialised only after the whole file was accepted.
    mInitialized = true;
    return true;
}

} // namespace Talvo
