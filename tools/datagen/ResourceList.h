#pragma once
#include <string>
#include <vector>

namespace DataGen {

struct ResourceRow {
    int         mId = 0;
    std::string mStringId;
    std::string mGroup;
    std::string mKind;  // "image", "sound" or "font"
};

/// The game's resource table (game/res/resources.tsv), rows in id order.
/// Returns false with a message when the file cannot be read or a row is
/// malformed; the build's own table generator checks the rest.
bool ReadResourceTable(const std::string& path, std::vector<ResourceRow>* rows, std::string* error);

} // namespace DataGen
