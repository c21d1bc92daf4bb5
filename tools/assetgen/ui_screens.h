// The interface pictures and their colour masks.
#pragma once

#include "asset_writer.h"
#include "font_installer.h"

namespace vd::gen {

void generate_ui_screens(AssetWriter& out, const FontPaths& fonts);

}  // namespace vd::gen
