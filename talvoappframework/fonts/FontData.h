#pragma once
#include "talvoappframework/fonts/DescParser.h"  // base class
#include "talvoappframework/fonts/FontLayer.h"   // mFontLayerList holds them by value

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Talvo {

class Color;
class DataElement;
class Image;
class ListDataElement;
class TalvoAppBase;

/// Everything an image font knows about its glyphs: its layers and a few
/// font-wide settings. Filled once, by a font descriptor (Load) or a legacy
/// glyph strip with a width file (LoadLegacy), then shared read-only and
/// reference-counted by the font and all its copies.
class FontData : public DescParser {
public:
    FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    /// Shows the error through the application's Popup, with the file and,
    /// while a command is being read, its line and text. Always false;
    /// silent without an application.
    bool Error(const std::string& text) override;
    /// The narrow handler. The reader fills only wide tokens, so nothing
    /// reaches it; it refuses every command.
    bool HandleCommand(const ListDataElement& command) override;
    /// Deletes the values of both define tables.
    ~FontData() override;
    bool HandleCommandWide(const ListDataElement& command) override;

    void Ref() { ++mRefCount; }
    /// Deletes the record when the last reference goes.
    void DeRef();

    /// Reads a descriptor. False only when already loaded; whether the
    /// descriptor loaded is mInitialized.
    bool Load(TalvoAppBase* app, const std::string& path);
    /// One layer from a glyph strip and a width file; the caller keeps the
    /// image. False when already loaded or the file does not open.
    bool LoadLegacy(Image* image, const std::string& path);

    /// The layer a token names (upper-cased, as written). A list fails
    /// silently, an unknown name with "Undefined Layer".
    bool DataToLayer(DataElement* element, FontLayer** layer);
    bool DataToLayerWide(DataElement* element, FontLayer** layer);
    /// Four fractions or one packed 0xAARRGGBB integer; channels are
    /// clamped to 0..255, so no bad value reaches a glyph's colour.
    bool GetColorFromDataElement(DataElement* element, Color& color);

    bool                                mInitialized = false;
    int                                 mRefCount = 0;
    TalvoAppBase*                       mApp = nullptr;  // borrowed; null for legacy fonts
    int                                 mDefaultPointSize = 0;
    unsigned char                       mCharMap[256];   // not consulted by measuring or drawing
    std::list<FontLayer>                mFontLayerList;  // appended only, so pointers stay valid
    std::map<std::string, FontLayer*>   mFontLayerMap;   // borrowed; upper-cased narrow names
    std::string                         mSourceFile;
    std::string                         mFontErrorHeader;
    std::map<std::wstring, FontLayer*>  mFontLayerMapWide;  // borrowed; upper-cased names

private:
    // The command being handled: its elements and the three check flags,
    // the first of which is reported when the command has finished.
    struct Command;
    using Handler = bool (FontData::*)(Command& command);
    struct HandlerEntry {
        const wchar_t* mName;
        Handler        mHandler;
    };
    static const HandlerEntry kHandlers[];

    bool Finish(const Command& command);
    bool WantCount(Command& command, size_t count);
    /// The layer named by the first argument; a failed lookup is a wrong kind.
    bool LayerArg(Command& command, FontLayer** layer);
    /// A layer, a list of characters and a parallel list read by convert;
    /// apply(layer, entry, i) for every entry of charsPerEntry characters.
    template <class Convert, class Apply>
    bool PerChar(Command& command, Convert&& convert, Apply&& apply, size_t charsPerEntry);
    void RemoveDefine(const std::wstring& key);
    /// Takes value under key, replacing any old value; refuses it with
    /// "Defines Too Large" (deleting it) when all defines would hold too much.
    bool StoreDefine(const std::wstring& key, DataElement* value);

    bool HandleDefine(Command& command);
    bool HandleCreateHorzSpanRectList(Command& command);
    bool HandleSetDefaultPointSize(Command& command);
    bool HandleSetCharMap(Command& command);
    bool HandleCreateLayer(Command& command);
    bool HandleCreateLayerFrom(Command& command);
    bool AddLayer(Command& command, FontLayer* source);
    template <std::vector<std::string> FontLayer::*Tags> bool HandleLayerTags(Command& command);
    bool HandleLayerPointRange(Command& command);
    template <int FontLayer::*Field> bool HandleLayerInt(Command& command);
    bool HandleLayerSetImage(Command& command);
    bool HandleLayerSetDrawMode(Command& command);
    template <Color FontLayer::*Field> bool HandleLayerColor(Command& command);
    bool HandleLayerSetOffset(Command& command);
    template <int CharData::*Field> bool HandleCharInts(Command& command);
    bool HandleLayerSetKerningPairs(Command& command);
    bool HandleLayerSetCharOffsets(Command& command);
    bool HandleLayerSetImageMap(Command& command);

    size_t mDefinesSize = 0;  // what mWideDefines holds, as DescParser::ValueFits counts
};

} // namespace Talvo
