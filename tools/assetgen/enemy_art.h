// Enemy animation strips: one horizontal strip per animation, frames facing right (images/enemies/<kind>/).
#pragma once

#include "asset_writer.h"

namespace vd::gen {

void generate_enemies(AssetWriter& out);

}  // namespace vd::gen
