#pragma once

#include <map>
#include <string>

namespace Talvo {

/// One item read by XMLParser. The caller owns it and may reuse it for many
/// reads; every read resets all fields first.
class XMLElement {
public:
    enum {
        TYPE_NONE,         // nothing read, or only whitespace before the end
        TYPE_START,        // a start tag; an empty-element tag's end follows next
        TYPE_END,          // an end tag
        TYPE_TEXT,         // text between tags
        TYPE_INSTRUCTION,  // a processing instruction
        TYPE_COMMENT       // used while reading; never handed out
    };

    int mType = TYPE_NONE;
    /// The open elements when the item began, joined by "/". A start tag
    /// carries its parent's path, an end tag the path that still holds it.
    std::string mSection;
    /// Tag name, text or instruction target; entity-decoded.
    std::string mValue;
    /// Instruction body after the target; never entity-decoded.
    std::string mInstruction;
    /// A start tag's attributes, decoded; a repeated name keeps its last value.
    std::map<std::string, std::string> mAttributes;
};

} // namespace Talvo
