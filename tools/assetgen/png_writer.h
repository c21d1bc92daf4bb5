// PNG encoding with libpng: same pixels give the same bytes on every run (no time chunk, fixed
// compression level and filter choice).
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace vd::gen {

// Encodes RGBA (colour type 6), or RGB (colour type 2) when opaque is set (alpha dropped).
std::vector<unsigned char> encode_png(const Canvas& canvas, bool opaque);

}  // namespace vd::gen
