#pragma once
#include <cstddef>
#include <cstdint>

namespace Talvo {

enum class ModuleFormat { None, Mod, Xm, S3m, It };

/// The format of a tracker module that holds everything its headers point
/// to: orders, patterns, instruments and sample data. None for any other
/// file, and for a module cut short or pointing past its own end, which the
/// decoder would otherwise play with silent gaps.
ModuleFormat CheckModuleFile(const uint8_t* data, size_t size);

/// The decoder's type name of a format ("mod", "xm", "s3m", "it"); "" for None.
const char* ModuleFormatName(ModuleFormat format);

} // namespace Talvo
