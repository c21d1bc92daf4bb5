// The health display's pictures: the framed panel with its level emblem and bar troughs, and the
// three bar fills the client crops to the current share.
#pragma once

#include "asset_writer.h"

namespace vd::gen {

// Writes images/ui/hud_frame.png (460 x 104) and images/ui/hud_bar_{hp,mp,xp}.png.
void generate_hud_art(AssetWriter& out);

}  // namespace vd::gen
