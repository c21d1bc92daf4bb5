// The townspeople: an idle strip and a portrait for each look the maps' "npcs" layers name.
#pragma once

#include <string>
#include <vector>

#include "asset_writer.h"

namespace vd::gen {

// The looks drawn ("merchant", "armourer", "guide").
std::vector<std::string> npc_looks();
// images/npcs/<look>/idle.png (frames of 96 by 128 side by side, feet on the bottom row) and
// images/npcs/<look>/portrait.png (96 by 96).
void generate_npc_art(AssetWriter& out);

}  // namespace vd::gen
