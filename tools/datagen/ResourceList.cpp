/*
 * Turns a tab-separated table into rows appended to the caller's vector in file order, and stops
 * at the first line with fewer than four fields, leaving the rows before it in the vector.
 */
#include "tools/datagen/ResourceList.h"

#include <fstream>
#include <sstream>

namespace DataGen {

bool ReadResourceTable(const std::string& path, std::vector<ResourceRow>* rows, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A file with CRLF line ends would otherwise keep the carriage return in its last field,
        // and its blank lines would not count as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == '!')
            continue;
        std::istringstream fields(line);
        ResourceRow row;
        std::string id;
        if (!std::getline(fields, id, '\t') || !std::getline(fields, row.mStringId, '\t') ||
            !std::getline(fields, row.mGroup, '\t') || !std::getline(fields, row.mKind, '\t')) {
            *error = path + ":" + std::to_string(lineNumber) + ": expected four tab-separated fields";
            return false;
        }
        row.mId = std::atoi(id.c_str());
        rows->push_back(row);
    }
    return true;
}

} // namespace DataGen
