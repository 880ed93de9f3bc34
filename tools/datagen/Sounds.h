#pragma once
#include <string>

namespace DataGen {

/// Synthesises the sound effect of a string id (SOUND_...) and writes it as
/// a 16-bit mono WAV at path. False for an unknown id or a write error.
bool WriteSound(const std::string& stringId, const std::string& path, std::string* error);

} // namespace DataGen
