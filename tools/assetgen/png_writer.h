// PNG encoding with zlib: same pixels give the same bytes on every run.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace vd::gen {

// Encodes RGBA (colour type 6), or RGB (colour type 2) when opaque is set (alpha dropped).
std::vector<unsigned char> encode_png(const Canvas& canvas, bool opaque);

}  // namespace vd::gen
