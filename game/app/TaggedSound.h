#pragma once

namespace Talvo {

class SoundInstance;

/// A fresh instance of `sound` tagged `tag` (so it can be found and stopped
/// by that id) and panned to the centre; null when there is no sound manager,
/// no such sound or no free channel. It is not playing yet.
SoundInstance* CentredSound(int sound, int tag);

/// Plays `sound` once under `tag`, centred, released when done. A pitch of 0
/// and a negative volume keep the sound's own. Nothing without a channel.
void PlayTaggedSound(int sound, int tag, double pitch = 0, double volume = -1);

} // namespace Talvo
