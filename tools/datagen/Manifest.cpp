#include "tools/datagen/Manifest.h"

#include <fstream>

namespace DataGen {

bool WriteManifest(const std::string& path, const std::vector<ManifestEntry>& entries)
{
    std::string xml = "<?xml version=\"1.0\"?>\n"
                      "<!-- Written by the data generator; do not edit. -->\n"
                      "<ResourceManifest>\n";
    std::string group;
    for (const ManifestEntry& e : entries) {
        if (e.mGroup != group) {
            if (!group.empty())
                xml += "  </Resources>\n";
            group = e.mGroup;
            xml += "  <Resources id=\"" + group + "\">\n";
        }
        xml += "    <" + e.mElement + " id=\"" + e.mStringId + "\" path=\"" + e.mPath + "\"";
        if (!e.mAttributes.empty())
            xml += " " + e.mAttributes;
        xml += "/>\n";
    }
    if (!group.empty())
        xml += "  </Resources>\n";
    xml += "</ResourceManifest>\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << xml;
    return static_cast<bool>(out);
}

} // namespace DataGen
