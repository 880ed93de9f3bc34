#include "talvoappframework/resources/XMLElement.h"

#include <utility>
#include <vector>

namespace Talvo {

XMLElement::PathNode::PathNode(std::shared_ptr<const PathNode> parent, std::string name)
    : mParent(std::move(parent)),
      mName(std::move(name))
{
}

XMLElement::PathNode::~PathNode()
{
    // Each node this one holds alone is unlinked before it goes, so its
    // own destructor finds no parent to release.
    std::shared_ptr<const PathNode> parent = std::move(mParent);
    while (parent != nullptr && parent.use_count() == 1) {
        std::shared_ptr<const PathNode> next = std::move(parent->mParent);
        parent = std::move(next);
    }
}

std::string XMLElement::GetSection() const
{
    std::vector<const PathNode*> nodes;
    size_t length = 0;
    for (const PathNode* node = mSection.get(); node != nullptr; node = node->mParent.get()) {
        nodes.push_back(node);
        length += node->mName.size() + 1;
    }
    std::string text;
    text.reserve(length);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (it != nodes.rbegin())
            text += '/';
        text += (*it)->mName;
    }
    return text;
}

} // namespace Talvo
