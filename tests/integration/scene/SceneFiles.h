#pragma once
#include <string>

namespace TalvoTest {

/// The resource group the scene's manifest declares.
inline constexpr const char* kSceneGroup = "Scene";

/// Writes the scene's data folder under `folder`: "properties/resources.xml"
/// with one group holding a PNG, a JPEG with its alpha image, an image font
/// from a descriptor with its glyph sheet, a WAV and an OGG sound. Every file
/// is made here from pixels and samples stated in code. False, with the
/// reason in *error, when a file could not be written.
bool WriteSceneFiles(const std::string& folder, std::string* error);

} // namespace TalvoTest
