#pragma once
#include <string>

namespace Talvo {

class MemoryImage;

// The pieces of a screenshot: where it goes, its number, its file.

/// The user's application-data folder + "/_screenshots/", both made when
/// missing; "/" when the application-data folder is unknown.
std::string GetScreenshotFolder();

/// One above the highest n among the folder's "image<n>.png" files; 1 when
/// there is none.
int GetNextScreenshotNumber(const std::string& folder);

/// Writes the image's 32-bit pixels as a PNG file; false when it has no
/// pixels or the write fails. The image keeps its pixels.
bool WriteScreenshotPNG(const std::string& path, MemoryImage* image);

} // namespace Talvo
