// Turns the game's resource table (game/res/resources.tsv) into C++: the global
// handles, the id-to-handle table, the id-to-string-id switch and one binding
// function per resource group. Run by the build; a malformed table stops the
// build with "file:line: message" so that a bad edit never compiles.
//
// Usage: restablegen <resources.tsv> <out header> <out source>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row of the table. Read makes sure that mId equals the row's index in Table::mResources and
// that mKind agrees with the prefix of mStringId.
struct Resource {
    int         mId;
    std::string mStringId;
    std::string mGroup;
    std::string mKind;  // "image", "sound" or "font"
};

// A run of consecutive resources. An empty member list marks a group declared with "!empty-group",
// which still gets its binding function.
struct Group {
    std::string              mName;
    std::vector<std::size_t> mMembers;  // indices into the resource list
};

// Filled by TableReader::Read and only read by the two writers.
struct Table {
    std::vector<Resource> mResources;
    std::vector<Group>    mGroups;  // in order of first appearance
};

// Keeps empty fields, so two tabs in a row yield an empty string between them, and returns at
// least one field even for an empty line. Read relies on this when it looks at f[0] and counts
// fields.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type tab = line.find('\t', start);
        // Without a further tab the length is npos - start, still at least as long as what
        // remains, so substr takes the rest of the line.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Names that pass are pasted into the generated C++ as they stand, string ids as variables and
// group names as part of function names. The ranges are spelled out, so the locale has no say.
bool IsIdentifierText(const std::string& text, bool allowLower)
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        (allowLower && c >= 'a' && c <= 'z');
        if (!ok)
            return false;
    }
    return true;
}

// Searching backwards from position 0 can match only at the very start, which makes rfind a prefix
// test. An empty result means no known prefix.
std::string KindOfPrefix(const std::string& stringId)
{
    if (stringId.rfind("IMAGE_", 0) == 0)
        return "image";
    if (stringId.rfind("SOUND_", 0) == 0)
        return "sound";
    if (stringId.rfind("FONT_", 0) == 0)
        return "font";
    return "";
}

class TableReader {
public:
    explicit TableReader(std::string path) : mPath(std::move(path)) {}

    // Expects an empty table, since ids are checked against the number of resources already in it.
    // It stops at the first bad line and leaves the table half filled, so the caller must drop it
    // on false.
    bool Read(Table& table)
    {
        std::ifstream in(mPath);
        if (!in)
            return Fail(0, "cannot open the file");
        std::string line;
        int lineNo = 0;
        std::set<std::string> stringIds;
        std::set<std::string> emptyGroups;
        while (std::getline(in, line)) {
            ++lineNo;
            // Lets a table with CRLF line ends through; otherwise the carriage return would stick
            // to the last field and spoil the kind.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            const std::vector<std::string> f = SplitTabs(line);
            if (f[0] == "!empty-group") {
                if (f.size() != 2 || !IsIdentifierText(f[1], true))
                    return Fail(lineNo, "expected \"!empty-group<TAB>name\"");
                if (FindGroup(table, f[1]) != nullptr)
                    return Fail(lineNo, "group " + f[1] + " is declared twice");
                // The empty group becomes the last one in the list, which closes the group before
                // it: a later row of that earlier group fails the contiguity test.
                table.mGroups.push_back({f[1], {}});
                emptyGroups.insert(f[1]);
                continue;
            }
            if (f.size() != 4)
                return Fail(lineNo, "expected 4 tab-separated fields");
            Resource r;
            r.mId = static_cast<int>(table.mResources.size());
            // Compared as text, so "07" is refused where 7 is due. Ids can thus serve as plain
            // array indices in the generated code.
            if (f[0] != std::to_string(r.mId))
                return Fail(lineNo, "expected id " + std::to_string(r.mId) + ", ids run from 0 without gaps");
            r.mStringId = f[1];
            r.mGroup = f[2];
            r.mKind = f[3];
            if (!IsIdentifierText(r.mStringId, false))
                return Fail(lineNo, "string id must be upper-case letters, digits and _");
            if (!stringIds.insert(r.mStringId).second)
                return Fail(lineNo, "string id " + r.mStringId + " is used twice");
            // Has to come before the kind test: an unknown prefix yields an empty string, which an
            // empty kind field would match.
            if (KindOfPrefix(r.mStringId).empty())
                return Fail(lineNo, "string id must start with IMAGE_, SOUND_ or FONT_");
            if (r.mKind != KindOfPrefix(r.mStringId))
                return Fail(lineNo, "kind " + r.mKind + " disagrees with the prefix of " + r.mStringId);
            if (!IsIdentifierText(r.mGroup, true))
                return Fail(lineNo, "group name must be letters and digits");

            Group* group = FindGroup(table, r.mGroup);
            // A known group may only grow while it is the last one. With rows in groups A, B and A
            // again, the third row finds A while the last is B, and is refused. A group declared
            // empty takes no rows even when it is last.
            if (group != nullptr && (group != &table.mGroups.back() || emptyGroups.count(r.mGroup) != 0))
                return Fail(lineNo, "group " + r.mGroup + " must be one contiguous run of ids");
            if (group == nullptr) {
                table.mGroups.push_back({r.mGroup, {}});
                // Taken anew after push_back, which may move the vector's elements. The pointer is
                // not kept beyond this row for the same reason.
                group = &table.mGroups.back();
            }
            // The size before the push is the index the new row is about to get, so these two
            // lines must keep their order.
            group->mMembers.push_back(table.mResources.size());
            table.mResources.push_back(r);
        }
        // A file with only comments or empty groups ends here, reported at its last line.
        if (table.mResources.empty())
            return Fail(lineNo, "the table has no resources");
        return true;
    }

private:
    static Group* FindGroup(Table& table, const std::string& name)
    {
        for (Group& g : table.mGroups)
            if (g.mName == name)
                return &g;
        return nullptr;
    }

    bool Fail(int lineNo, const std::string& message)
    {
        std::cerr << mPath << ":" << lineNo << ": " << message << "\n";
        return false;
    }

    std::string mPath;
};

// Anything but an image or a font is an int, which after Read's checks means a sound. Both writers
// take the type from here, so declarations and definitions agree.
const char* HandleType(const std::string& kind)
{
    if (kind == "image")
        return "Image*";
    if (kind == "font")
        return "Font*";
    return "int";
}

void WriteHeader(const Table& table, std::ostream& out)
{
    out << "// Generated by restablegen from game/res/resources.tsv; edit the table, not this file.\n"
           "#pragma once\n\n"
           "namespace Talvo {\n\n"
           "class Font;\n"
           "class Image;\n"
           "class ResourceManager;\n\n"
           "// One handle per resource, named as its string id. Written only by the\n"
           "// binding of the resource's group; borrowed from the resource manager.\n";
    for (const Resource& r : table.mResources)
        out << "extern " << HandleType(r.mKind) << " " << r.mStringId << ";\n";
    out << "\n// Bind one loaded group's handles; false when the manager lacks a member.\n";
    // Empty groups are declared as well; WriteSource gives them a body that returns true.
    for (const Group& g : table.mGroups)
        out << "bool Extract" << g.mName << "Resources(ResourceManager* manager);\n";
    out << "\n} // namespace Talvo\n";
}

// The sections follow C++ declaration order: handles before the arrays that take their addresses,
// member arrays before the binding functions, and the name table after the functions it points to.
// kResourceCount, ResourceMember and BindResourceGroup are used but not defined in this text, so
// the included Res.h has to provide them.
void WriteSource(const Table& table, std::ostream& out)
{
    out << "// Generated by restablegen from game/res/resources.tsv; edit the table, not this file.\n"
           "#include \"game/res/Res.h\"\n\n"
           "#include <cstring>\n"
           "#include <iterator>\n\n"
           "namespace Talvo {\n\n";
    for (const Resource& r : table.mResources)
        out << HandleType(r.mKind) << " " << r.mStringId << (r.mKind == "sound" ? " = 0;\n" : " = nullptr;\n");

    out << "\nvoid* const gResources[kResourceCount] = {\n";
    // Written in id order without gaps, so the entry at index id is the address of that resource's
    // handle.
    for (const Resource& r : table.mResources)
        out << "    &" << r.mStringId << ",\n";
    out << "};\n"
           "static_assert(std::size(gResources) == "
        << table.mResources.size() << ", \"the table and kResourceCount disagree\");\n\n";

    out << "const char* GetStringIdById(int id)\n{\n"
           "    // Unsigned, so that negative ids fall to the default too.\n"
           "    switch (static_cast<unsigned>(id)) {\n";
    for (const Resource& r : table.mResources)
        out << "    case " << r.mId << ": return \"" << r.mStringId << "\";\n";
    out << "    default: return \"\";\n    }\n}\n\n";

    out << "namespace {\n\n";
    for (const Group& g : table.mGroups) {
        // C++ has no arrays of length zero, so an empty group gets no member array, and its
        // function below must not name one.
        if (g.mMembers.empty())
            continue;
        // Members bind in byte order of their string ids, so a missing one
        // stops the binding at the same place the manifest's users expect.
        std::vector<std::size_t> members = g.mMembers;
        std::sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
            return table.mResources[a].mStringId < table.mResources[b].mStringId;
        });
        out << "const ResourceMember k" << g.mName << "Members[] = {\n";
        for (const std::size_t i : members) {
            const Resource& r = table.mResources[i];
            // Each member has three address slots for image, sound and font, and exactly one is
            // filled. A sound comes out as its name, nullptr, its address, nullptr.
            out << "    {\"" << r.mStringId << "\", "
                << (r.mKind == "image" ? "&" + r.mStringId : "nullptr") << ", "
                << (r.mKind == "sound" ? "&" + r.mStringId : "nullptr") << ", "
                << (r.mKind == "font" ? "&" + r.mStringId : "nullptr") << "},\n";
        }
        out << "};\n\n";
    }
    out << "} // namespace\n\n";

    for (const Group& g : table.mGroups) {
        if (g.mMembers.empty()) {
            out << "bool Extract" << g.mName << "Resources(ResourceManager*)\n{\n"
                   "    return true;  // holds no resource, so the manager is not asked\n}\n\n";
        } else {
            out << "bool Extract" << g.mName << "Resources(ResourceManager* manager)\n{\n"
                   "    return BindResourceGroup(manager, k" << g.mName << "Members, std::size(k" << g.mName
                << "Members));\n}\n\n";
        }
    }

    std::vector<std::string> names;
    for (const Group& g : table.mGroups)
        names.push_back(g.mName);
    // Read lets each group in once, so the names are unique and the generated lookup has at most
    // one match. That lookup walks the array from the front and returns false for an unknown name.
    std::sort(names.begin(), names.end());
    out << "namespace {\n\n"
           "struct GroupBinding {\n"
           "    const char* mName;\n"
           "    bool (*mBind)(ResourceManager*);\n"
           "};\n\n"
           "const GroupBinding kGroupsByName[] = {\n";
    for (const std::string& n : names)
        out << "    {\"" << n << "\", &Extract" << n << "Resources},\n";
    out << "};\n\n"
           "} // namespace\n\n"
           "bool ExtractResourcesByName(ResourceManager* manager, const char* name)\n{\n"
           "    for (const GroupBinding& group : kGroupsByName)\n"
           "        if (std::strcmp(group.mName, name) == 0)\n"
           "            return group.mBind(manager);\n"
           "    return false;\n}\n\n"
           "} // namespace Talvo\n";
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a write that fails only at that point, such
    // as on a full disk, is still reported.
    out.close();
    if (!out) {
        std::cerr << path << ": cannot write\n";
        return false;
    }
    return true;
}

} // namespace

// Exits with 2 for wrong usage, 1 for a bad table or a failed write and 0 on success, which is how
// the build learns to stop.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: restablegen <resources.tsv> <out header> <out source>\n";
        return 2;
    }
    Table table;
    if (!TableReader(argv[1]).Read(table))
        return 1;
    // Both texts are built in memory after the whole table has passed, so a malformed table leaves
    // existing output files untouched.
    std::ostringstream header;
    std::ostringstream source;
    WriteHeader(table, header);
    WriteSource(table, source);
    // The source is written only if the header was. If the source then fails, the new header stays
    // behind and the exit code is 1.
    return WriteFile(argv[2], header.str()) && WriteFile(argv[3], source.str()) ? 0 : 1;
}
