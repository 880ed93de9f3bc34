#pragma once

namespace Talvo {

class CLevel;
class Graphics;

/// Reads a screen's decoration file (sprites and drifting motes, written in
/// the level files' lines) into `level`. A file that is not there gives
/// false without a word, so the screen shows without it; a file the level
/// reader refuses gives false after the reader's own error.
bool LoadDecoration(CLevel* level, const char* file);

/// Moves every sprite of the decoration on by `ticks`.
void UpdateDecoration(CLevel* level, float ticks);

} // namespace Talvo
