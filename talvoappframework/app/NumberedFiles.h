#pragma once
#include <string>
#include <vector>

namespace Talvo {

// Files numbered by name, as screenshots ("image7.png") and demos
// ("talvoapp3.dmo") are.

/// The number after `prefix` at the start of `name`, read as "%d" reads it
/// (the text after the number is not checked); false when name does not
/// begin with prefix exactly or no decimal number follows.
bool ReadNumberAfterPrefix(const std::string& name, const std::string& prefix, int* number);

/// The numbers of the files in `folder` (ending in "/") matching
/// prefix + "*" + extension, in folder order. Unreadable folders give none.
std::vector<int> ListFileNumbers(const std::string& folder, const std::string& prefix,
                                 const std::string& extension);

} // namespace Talvo
