#pragma once
#include <string>

namespace DataGen {

/// The file of music track `id` (0..17) under the data folder, as the
/// game registers it ("music/Jungle_Music.ogg"...).
std::string MusicFile(int id);

/// Whether a track loops in play (the land, bonus, menu and map tunes) or
/// is a jingle played once.
bool MusicLoops(int id);

/// Composes the 18 tracks from note patterns, renders them with the
/// General MIDI sound font and writes them as Ogg Vorbis under "music/".
/// A looping track's tail is folded onto its start, so that its end joins
/// its beginning. False with a message on failure.
bool WriteMusic(const std::string& out, const std::string& soundFont, std::string* error);

} // namespace DataGen
