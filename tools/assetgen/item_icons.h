// 64 by 64 item icons for every item of the server's catalogue (images/items/<name>.png).
#pragma once

#include <string>
#include <vector>

#include "asset_writer.h"

namespace vd::gen {

// Names of every icon written (without folder or ".png").
std::vector<std::string> item_icon_names();
void generate_item_icons(AssetWriter& out);

}  // namespace vd::gen
