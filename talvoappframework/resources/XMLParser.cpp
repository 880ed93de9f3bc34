/*
 * Turns a stream of characters into tags, text and instructions, one item per NextElement call.
 * OpenFile picks the character reader from the first bytes of the file and resets the state, so it
 * has to succeed before reading starts. NextElement takes pushed-back characters ahead of file
 * characters; that is how an empty-element tag gets an end item of its own, and how the '<' that
 * stops a text opens the next tag. Start and end tags push and pop the shared path of open
 * elements. A false from NextElement is either the end of input or a failure, and mHasFailed marks
 * a recorded failure.
 */
#include "talvoappframework/resources/XMLParser.h"

#include "PakLib/PakInterface.h"
#include "talvoappframework/core/Common.h"
#include "talvoappframework/core/TalvoAssert.h"

#include <cstdint>
#include <cstdio>

namespace Talvo {

namespace {

// The C library's isspace in the C locale, without its locale dependence.
bool IsSpaceCode(uint32_t code)
{
    return code == 32 || (code >= 9 && code <= 13);
}

// Everything the parser stores keeps only the low 8 bits of a character.
char Low8(wchar_t c)
{
    // U+20AC, for example, is stored as the byte 0xAC.
    return static_cast<char>(static_cast<uint32_t>(c) & 0xFF);
}

// Entities are decoded while the text is still wide, and the result is narrowed afterwards.
std::string DecodeToNarrow(const std::wstring& s)
{
    return WStringToTalvoString(XMLDecodeString(s));
}

} // namespace

// With mFile null, NextElement treats the input as ended and does not call the reader chosen here.
XMLParser::XMLParser()
    : mLineNum(0),
      mFile(nullptr),
      mHasFailed(false),
      mGetCharFunc(&XMLParser::GetUTF8Char),
      mFirstChar(true),
      mByteSwap(false)
{
}

XMLParser::~XMLParser()
{
    if (mFile != nullptr)
        p_fclose(mFile);
}

// On failure the previous stream is already closed, and mLineNum is 0 because no line of the new
// file was read.
bool XMLParser::OpenFile(const std::string& fileName)
{
    // A second OpenFile must not leak the stream of the first.
    if (mFile != nullptr) {
        p_fclose(mFile);
        mFile = nullptr;
    }
    mFile = p_fopen(fileName.c_str(), "r");
    if (mFile == nullptr) {
        mLineNum = 0;
        Fail("Unable to open file " + fileName);
        return false;
    }

    unsigned char head[3] = {0, 0, 0};
    // A file shorter than three bytes gives a smaller count, so the tests below check got before
    // trusting head.
    const int got = p_fread(head, 1, 3, mFile);
    // Without a mark each byte counts as one character: the UTF-8 pair C3 A9 arrives as 0xC3 and
    // then 0xA9.
    mGetCharFunc = &XMLParser::GetAsciiChar;
    if (got >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
        mGetCharFunc = &XMLParser::GetUTF16Char;
    else if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        mGetCharFunc = &XMLParser::GetUTF8Char;
    // The mark stays in the input: the chosen reader skips it.
    p_fseek(mFile, 0, SEEK_SET);

    mFileName = fileName;
    // Has to follow the choice of reader and precede the first read: mFirstChar must be true again
    // for the mark of this file to be skipped, and mByteSwap must not carry over from the last
    // one.
    Init();
    return true;
}

void XMLParser::Init()
{
    mSection.reset();
    mErrorText.clear();
    // Lines count from 1; NextElement adds one per newline character, including those inside
    // comments and quotes.
    mLineNum = 1;
    mHasFailed = false;
    mFirstChar = true;
    mByteSwap = false;
}

// Pushing "a/b" while "r" is open adds two nodes, giving r, a, b. An empty name adds nothing at
// the top level, but below it adds a node with an empty name.
void XMLParser::PushSection(const std::string& name)
{
    // The path's text gains "/" + name, or name alone at the top level. A
    // name may hold slashes itself; every piece between them is a name of
    // the path, as a later end tag sees it.
    if (mSection == nullptr && name.empty())
        return;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        const size_t end = slash == std::string::npos ? name.size() : slash;
        // The new node points at the old path instead of changing it, so elements already handed
        // out keep the path they were given.
        mSection = std::make_shared<const XMLElement::PathNode>(mSection, name.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
}

// A later failure replaces the text of an earlier one. The flag stays set until Init clears it.
void XMLParser::Fail(const std::string& text)
{
    mHasFailed = true;
    mErrorText = text;
}

// Returns true for a new name and false when an existing value was replaced. NextElement ignores
// the result, so a repeated attribute is not an error.
bool XMLParser::AddAttribute(XMLElement* element, const std::string& name, const std::string& value)
{
    const auto [it, added] = element->mAttributes.insert_or_assign(name, value);
    (void)it;
    return added;
}

// Leaves error untouched: the end of the input is the one way this reader stops, and NextElement
// clears the flag before the call.
bool XMLParser::GetAsciiChar(wchar_t* ch, bool* /*error*/)
{
    const int byte = p_fgetc(mFile);
    if (byte == EOF)
        return false;
    *ch = static_cast<wchar_t>(byte);
    return true;
}

// Sets error up front so that each early return reports an illegal character; just a clean end
// before a lead byte, or a finished character, clears it. An end of file inside a sequence
// therefore counts as an error.
bool XMLParser::GetUTF8Char(wchar_t* ch, bool* error)
{
    *error = true;
    const int lead = p_fgetc(mFile);
    if (lead == EOF) {
        *error = false;
        return false;
    }

    uint32_t code = static_cast<uint32_t>(lead);
    if (lead >= 0x80) {
        if (lead < 0xC0)
            return false;
        // Mask k matches a lead byte of k continuation bytes; mask 0 would
        // match a continuation byte, refused above.
        static const int kMasks[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        int continuation = -1;
        int mask = 0;
        for (int k = 0; k < 5; ++k) {
            // A lead byte matches when its bits under the mask are ones followed by a single zero.
            // 0xE2 under 0xF0 gives 0xE0, so k is 2 and two continuation bytes follow. Leads 0xFC
            // to 0xFF match no mask and are refused below.
            if ((lead & kMasks[k]) == ((kMasks[k] << 1) & kMasks[k])) {
                continuation = k;
                mask = kMasks[k];
                break;
            }
        }
        if (continuation < 1)
            return false;
        const int aTotalLen = continuation + 1;
        TALVO_ASSERT(aTotalLen >= 2 && aTotalLen <= 6);

        code = static_cast<uint32_t>(lead & ~mask);
        int second = 0;
        for (int i = 0; i < continuation; ++i) {
            const int byte = p_fgetc(mFile);
            if (byte == EOF || (byte & 0xC0) != 0x80)
                return false;
            if (i == 0)
                second = byte;
            // Each continuation byte adds six bits. E2 82 AC starts at 2, becomes 2 * 64 + 2 =
            // 130, then 130 * 64 + 44 = 8364, which is U+20AC.
            code = code * 64 + static_cast<uint32_t>(byte & 0x3F);
        }

        // Refuses a code written in more bytes than it needs: C1 81 would give 65, the letter A,
        // which fits in one byte. For longer forms the high bits of the second byte decide as
        // well.
        const bool overlong = (aTotalLen == 2 && (lead & 0x3E) == 0) ||
                              (aTotalLen == 3 && (lead & 0x1F) == 0 && (second & 0x20) == 0) ||
                              (aTotalLen == 4 && (lead & 0x0F) == 0 && (second & 0x30) == 0) ||
                              (aTotalLen == 5 && (lead & 0x07) == 0 && (second & 0x38) == 0);
        if (overlong)
            return false;
    }

    if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
        return false;
    // The mark is dropped and the character after it returned instead. Clearing mFirstChar first
    // keeps the nested call from dropping a second one.
    if (code == 0xFEFF && mFirstChar) {
        mFirstChar = false;
        return GetUTF8Char(ch, error);
    }
    *error = false;
    *ch = static_cast<wchar_t>(code);
    return true;
}

bool XMLParser::GetUTF16Char(wchar_t* ch, bool* error)
{
    // Assembles a unit low byte first, then swaps its halves for big-endian input: bytes 00 41
    // read as 0x4100 and become 0x0041.
    const auto readUnit = [this](uint32_t* unit) {
        const int low = p_fgetc(mFile);
        if (low == EOF)
            return false;
        const int high = p_fgetc(mFile);
        if (high == EOF)
            return false;
        *unit = static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 8);
        if (mByteSwap)
            *unit = ((*unit & 0xFF) << 8) | (*unit >> 8);
        return true;
    };

    uint32_t unit = 0;
    if (!readUnit(&unit))
        return false;
    if (mFirstChar) {
        mFirstChar = false;
        // The bytes FF FE read as 0xFEFF, so the order is already right; FE FF read as 0xFFFE,
        // which turns swapping on for the rest of the file.
        if (unit == 0xFEFF || unit == 0xFFFE) {
            mByteSwap = unit == 0xFFFE;
            return GetUTF16Char(ch, error);
        }
    }

    uint32_t code = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        uint32_t second = 0;
        if (!readUnit(&second) || second < 0xDC00 || second > 0xDFFF)
            return false;
        // Each half carries ten bits. D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600.
        code = (unit - 0xD800) * 0x400 + (second - 0xDC00) + 0x10000;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        return false;
    }
    *ch = static_cast<wchar_t>(code);
    return true;
}

bool XMLParser::NextElement(XMLElement* element)
{
    // Goes round again only after a comment, with the fields reset, so callers see the item that
    // follows it.
    for (;;) {
        element->mType = XMLElement::TYPE_NONE;
        // Taken before the tag pushes or pops anything.
        element->mSection = mSection;
        element->mValue.clear();
        element->mAttributes.clear();
        element->mInstruction.clear();

        bool inQuote = false;
        bool endQuoteSeen = false;
        bool spacePending = false;
        bool inAttributes = false;
        bool inAttributeValue = false;
        // Only a '/' outside quotes as the last character of a tag makes it
        // an empty-element tag, so a value such as "gfx/" stays a value.
        bool slashLast = false;
        std::wstring attributeName;
        std::wstring attributeValue;

        std::string& value = element->mValue;
        int& type = element->mType;

        // Adds one character to the item, turning whitespace seen earlier into its effect now. In
        // text a run becomes one space, and a trailing run is dropped because nothing follows to
        // release it.
        const auto add = [&](wchar_t c) {
            if (type == XMLElement::TYPE_NONE)
                type = XMLElement::TYPE_TEXT;
            if (type != XMLElement::TYPE_START) {
                if (spacePending) {
                    value += ' ';
                    spacePending = false;
                }
                value += Low8(c);
                return;
            }

            // A quoted '=' is part of a name or value, not a separator.
            const bool isEquals = c == '=' && !inQuote;
            // Decides whether the whitespace separated two attributes. In `id = "a" x="b"` the
            // spaces around the first '=' do not, but the one before x does: it stores id and
            // starts a new name.
            if (spacePending) {
                bool begins = true;
                if (inAttributes && !inAttributeValue)
                    begins = !isEquals;
                else if (inAttributes)
                    begins = !attributeValue.empty() || endQuoteSeen;
                if (begins) {
                    if (inAttributes) {
                        AddAttribute(element, DecodeToNarrow(attributeName), DecodeToNarrow(attributeValue));
                        attributeName.clear();
                        attributeValue.clear();
                    } else {
                        inAttributes = true;
                    }
                    inAttributeValue = false;
                }
                spacePending = false;
            }

            if (!inAttributes) {
                value += Low8(c);
            } else if (isEquals) {
                inAttributeValue = true;
                endQuoteSeen = false;
            } else if (inAttributeValue) {
                attributeValue += c;
            } else {
                attributeName += c;
            }
            slashLast = c == '/' && !inQuote;
        };

        // Stores the last attribute, which has no successor to trigger that, and detects the
        // empty-element forms `<a/>`, `<a />` and `<a x="1"/>`, where the slash has landed in the
        // tag name, in a name of its own or at the end of the value.
        const auto closeStartTag = [&] {
            bool emptyElement = false;
            if (slashLast && attributeName == L"/") {
                emptyElement = true;
            } else if (!attributeName.empty()) {
                std::wstring rawValue = attributeValue;
                if (slashLast && inAttributeValue) {
                    emptyElement = true;
                    rawValue.pop_back();
                }
                AddAttribute(element, DecodeToNarrow(attributeName), DecodeToNarrow(rawValue));
                attributeValue.clear();
            } else if (slashLast && !inAttributes) {
                value.pop_back();
                emptyElement = true;
            }
            attributeName.clear();

            if (emptyElement) {
                // Read back next as "</name>": last in, first out.
                mBufferedText.push_back('>');
                // The cast through unsigned char keeps a byte such as 0xE9 at 0xE9 where char is
                // signed.
                for (auto it = value.rbegin(); it != value.rend(); ++it)
                    mBufferedText.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*it)));
                mBufferedText.push_back('/');
                mBufferedText.push_back('<');
            }
            // Pushes the name before its entities are decoded; an end tag is compared in the same
            // raw form.
            PushSection(value);
        };

        // Pops the path when the names agree. On a mismatch the path stays as it was and
        // NextElement returns false.
        const auto closeEndTag = [&] {
            if (mSection == nullptr) {
                Fail("Unexpected End");
                return false;
            }
            const std::string& lastName = mSection->mName;
            if (lastName != value) {
                Fail("End '" + value + "' Doesn't Match Start '" + lastName + "'");
                return false;
            }
            mSection = mSection->mParent;
            // A path whose text is empty is the top level.
            if (mSection != nullptr && mSection->mParent == nullptr && mSection->mName.empty())
                mSection.reset();
            return true;
        };

        bool finished = false;
        while (!finished) {
            wchar_t c = 0;
            if (!mBufferedText.empty()) {
                c = mBufferedText.back();
                mBufferedText.pop_back();
            } else {
                bool gotChar = false;
                bool error = false;
                if (mFile != nullptr) {
                    gotChar = (this->*mGetCharFunc)(&c, &error);
                    if (!gotChar && error)
                        Fail("Illegal Character");
                }
                if (!gotChar) {
                    // A file cut off inside a tag, or while elements are still
                    // open, is damaged rather than finished.
                    if (type != XMLElement::TYPE_NONE || (!error && mSection != nullptr))
                        Fail("Unexpected End of File");
                    return false;
                }
            }
            if (c == 10)
                ++mLineNum;
            const uint32_t code = static_cast<uint32_t>(c);

            if (type == XMLElement::TYPE_COMMENT) {
                std::string& text = element->mInstruction;
                text += Low8(c);
                const size_t n = text.size();
                // Quotes and lone '>' characters have no meaning in a comment; the text ends at
                // "-->".
                if (c == '>' && n >= 3 && text[n - 2] == '-' && text[n - 3] == '-') {
                    text.erase(n - 3);
                    finished = true;
                }
                continue;
            }
            if (type == XMLElement::TYPE_INSTRUCTION) {
                // The target runs up to the first whitespace; the rest is the body.
                std::string& text =
                    element->mInstruction.empty() && !IsSpaceCode(code) ? value : element->mInstruction;
                // The first whitespace goes into the body too, which makes it non-empty and sends
                // the rest there: `<?xml a?>` gives the target "xml" and the body " a".
                text += Low8(c);
                const size_t n = text.size();
                if (c == '>' && n >= 2 && text[n - 2] == '?') {
                    text.erase(n - 2);
                    finished = true;
                }
                continue;
            }

            // Tested ahead of the markup characters so that '<', '>' and whitespace between quotes
            // are kept. A tag drops the quotes themselves, while text keeps them.
            if (c == '"') {
                inQuote = !inQuote;
                if (type == XMLElement::TYPE_NONE || type == XMLElement::TYPE_TEXT)
                    add(c);
                // Lets an empty value end: in `a="" b="c"` the value of a has no characters, so
                // this flag alone shows that b starts a new attribute.
                if (!inQuote)
                    endQuoteSeen = true;
            } else if (inQuote) {
                add(c);
            } else if (c == '<') {
                if (type == XMLElement::TYPE_TEXT) {
                    // Handed back so that the next call starts with it and reads the tag.
                    mBufferedText.push_back('<');
                    finished = true;
                } else if (type == XMLElement::TYPE_NONE) {
                    type = XMLElement::TYPE_START;
                } else {
                    Fail("Unexpected '<'");
                    return false;
                }
            } else if (c == '>') {
                if (type == XMLElement::TYPE_START) {
                    closeStartTag();
                    finished = true;
                } else if (type == XMLElement::TYPE_END) {
                    if (!closeEndTag())
                        return false;
                    finished = true;
                } else {
                    Fail("Unexpected '>'");
                    return false;
                }
            } else if (c == '/' && type == XMLElement::TYPE_START && value.empty()) {
                type = XMLElement::TYPE_END;
            } else if (c == '?' && type == XMLElement::TYPE_START && value.empty()) {
                type = XMLElement::TYPE_INSTRUCTION;
            } else if (IsSpaceCode(code & 0xFF)) {
                // Whitespace before the first character of a name or text is dropped here. The
                // test uses the low 8 bits, the part that would be stored, so U+2009 counts as a
                // tab.
                if (!value.empty())
                    spacePending = true;
                // The whitespace after "!--" makes the switch and is not part of the comment's
                // text, so `<!-- -->` closes properly.
                if (type == XMLElement::TYPE_START && value == "!--")
                    type = XMLElement::TYPE_COMMENT;
            } else if (code < 33) {
                Fail("Illegal Character");
                return false;
            } else {
                add(c);
            }
        }

        // Decoded last, so that an entity such as &lt; cannot be taken for markup and the tag
        // names above are compared raw.
        value = XMLDecodeString(value);
        if (type != XMLElement::TYPE_COMMENT)
            return true;
    }
}

} // namespace Talvo
