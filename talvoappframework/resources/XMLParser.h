#pragma once

#include "talvoappframework/resources/XMLElement.h"  // NextElement fills one

#include <memory>
#include <string>
#include <vector>

struct PFILE;

namespace Talvo {

/// A small pull reader for XML text files: start and end tags with their
/// attributes, text and processing instructions, one item per NextElement;
/// comments are skipped. No DTD, namespaces, CDATA or numeric references,
/// and only double quotes delimit values. The character reader (8-bit,
/// UTF-8 or UTF-16) is chosen from the file's byte-order mark; everything
/// stored is cut to 8 bits per character.
class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    /// Opens the file through p_fopen; false (and "Unable to open file "
    /// + name as the error) when it does not open.
    bool OpenFile(const std::string& fileName);
    /// Fills the element with the next item. False at the end of the file
    /// or on a failure; HasFailed tells which. The end of the file inside a
    /// tag or with elements still open fails with "Unexpected End of File".
    /// A failure does not stop the parser: the caller stops on HasFailed.
    bool NextElement(XMLElement* element);

    bool HasFailed() const { return mHasFailed; }
    std::string GetErrorText() const { return mErrorText; }
    /// 1 after OpenFile, plus one for every line feed read so far.
    int GetCurrentLineNum() const { return mLineNum; }
    std::string GetFileName() const { return mFileName; }

private:
    using GetCharFunc = bool (XMLParser::*)(wchar_t* ch, bool* error);

    void Fail(const std::string& text);
    void Init();
    /// Opens the element name: "/" and the name join the path.
    void PushSection(const std::string& name);
    /// True when the name was new; an existing name gets the new value.
    bool AddAttribute(XMLElement* element, const std::string& name, const std::string& value);

    // Each delivers one character, or false at the end of the input or on a
    // bad sequence; *error (false on entry) tells the two apart.
    bool GetAsciiChar(wchar_t* ch, bool* error);
    bool GetUTF8Char(wchar_t* ch, bool* error);
    bool GetUTF16Char(wchar_t* ch, bool* error);

    std::string          mFileName;
    std::string          mErrorText;
    int                  mLineNum;
    PFILE*               mFile;          // owned, closed in the destructor
    bool                 mHasFailed;
    std::vector<wchar_t> mBufferedText;  // pushed back, read last in first out
    /// The open elements, each item's path shared with it; null while the
    /// path, the names joined by "/", is empty.
    std::shared_ptr<const XMLElement::PathNode> mSection;
    GetCharFunc          mGetCharFunc;
    bool                 mFirstChar;     // a byte-order mark may still follow
    bool                 mByteSwap;      // the UTF-16 input is big-endian
};

} // namespace Talvo
