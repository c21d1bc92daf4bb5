// The maps of the world (see map_plan.h): for each, its tilesets, tile layers, portals, enemy spawns
// and backdrop.
#pragma once

#include "asset_writer.h"

namespace vd::gen {

void generate_maps(AssetWriter& out);

}  // namespace vd::gen
