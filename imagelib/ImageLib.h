#pragma once
#include <string>

namespace ImageLib {

class Image;

/// Colour 0xRRGGBB given to an image built from an alpha image alone. The
/// resource manager sets it around each load; no lock, like the loads.
extern int gAlphaComposeColor;

/// Reads an image file. A name without extension tries .tga, .jpg, .png,
/// .gif, .j2k and .jp2 in that order; with lookForAlpha the separate alpha
/// image is searched for and merged. Null when nothing could be read; the
/// caller owns the result.
Image* GetImage(const std::string& fileName, bool lookForAlpha);

/// Writes the image as an 8-bit RGBA PNG file; true when the whole file was
/// written.
bool WritePNGImage(const std::string& fileName, const Image* image);

/// Called at shut-down; no decoder state outlives a load, so nothing to do.
void CloseJPEG2000();

/// Reads the first line of the mask-name file fileName + "_M_" into
/// alphaName. False when the file is missing, the line is empty, or the line
/// names an absolute path or climbs with "..": an alpha image must lie in the
/// image's own folder tree.
bool GetAlphaImageName(const std::string& fileName, std::string* alphaName);

} // namespace ImageLib
