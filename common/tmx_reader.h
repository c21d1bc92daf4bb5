#pragma once
// Parsing of .tmx and .tsx files into a TmxMap (used through TmxMap::load).
#include "common/tmx_map.h"

#include <string>

namespace vd {

class TmxReader {
public:
    // Throws TmxError naming the file (the .tmx, or the .tsx at fault) and the problem.
    static TmxMap read_map(const std::string& path);
};

}  // namespace vd
