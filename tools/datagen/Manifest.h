#pragma once
#include <string>
#include <vector>

namespace DataGen {

/// One manifest entry as written: the element name, id and attributes.
struct ManifestEntry {
    std::string mGroup;
    std::string mElement;     // "Image", "Sound" or "Font"
    std::string mStringId;
    std::string mPath;        // relative to the data folder, forward slashes
    std::string mAttributes;  // further attributes, already formatted
};

/// Writes properties/resources.xml: one section per group in the order the
/// groups first appear, entries in table order.
bool WriteManifest(const std::string& path, const std::vector<ManifestEntry>& entries);

} // namespace DataGen
