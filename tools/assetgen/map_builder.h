// The map "sydney_a.tmx": terrain and decor tilesets, tile layers, portals, enemy spawns and the backdrop.
#pragma once

#include "asset_writer.h"

namespace vd::gen {

void generate_maps(AssetWriter& out);

}  // namespace vd::gen
