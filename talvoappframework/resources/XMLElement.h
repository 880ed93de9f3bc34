#pragma once

#include <map>
#include <memory>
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

    /// The last name of a path of open elements. The names before it are
    /// shared with every path that goes on from them, so each item carries
    /// its path without a copy, however deep the nesting.
    struct PathNode {
        PathNode(std::shared_ptr<const PathNode> parent, std::string name);
        PathNode(const PathNode&) = delete;
        PathNode& operator=(const PathNode&) = delete;
        /// Releases a long chain one node at a time, not by recursion.
        ~PathNode();

        mutable std::shared_ptr<const PathNode> mParent;  // mutable for the destructor alone
        std::string                             mName;
    };

    /// The open elements when the item began, names joined by "/"; empty
    /// at the top level. Built from mSection on each call.
    std::string GetSection() const;

    int mType = TYPE_NONE;
    /// The path of open elements when the item began; null at the top
    /// level. A start tag carries its parent's path, an end tag the path
    /// that still holds it.
    std::shared_ptr<const PathNode> mSection;
    /// Tag name, text or instruction target; entity-decoded.
    std::string mValue;
    /// Instruction body after the target; never entity-decoded.
    std::string mInstruction;
    /// A start tag's attributes, decoded; a repeated name keeps its last value.
    std::map<std::string, std::string> mAttributes;
};

} // namespace Talvo
