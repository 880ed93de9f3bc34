#pragma once
#include "talvoappframework/platform/AudioDevice.h"

// Not an entry point the player looks up. The library carries its own copy of
// the host layer, so a test that wants to pull the library's mix by hand hands
// it an output opener through this export (null: the host's output again).
// Call it before BASS_Init.
extern "C" {
using TalvoBass_SetOutputOpener_t = void(Talvo::AudioOutputOpener opener);
}

namespace Talvo {
constexpr const char* kBassSetOutputOpener = "TalvoBass_SetOutputOpener";
} // namespace Talvo
