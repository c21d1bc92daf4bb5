// Every character sprite sheet: bodies, heads, clothing, hair with its colour variants, the preview's
// equipment, and the sword's sheets.
#pragma once

#include "asset_writer.h"

namespace vd::gen {

void generate_character_sheets(AssetWriter& out);

}  // namespace vd::gen
