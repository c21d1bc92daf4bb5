// Copies the chosen Debian fonts into the pack under the names the client loads, with their licences.
#pragma once

#include <string>

#include "asset_writer.h"

namespace vd::gen {

struct FontPaths {
    std::string title;    // heavy classical capitals (installed as cinzel.decorative-black.ttf)
    std::string uncial;   // Celtic uncial hand (installed as UncialAntiqua-Regular.ttf)
    std::string plain;    // the default sans (FreeSansBold.ttf)
};

// Throws std::runtime_error naming the missing package when a font file is absent.
FontPaths install_fonts(AssetWriter& out);

}  // namespace vd::gen
