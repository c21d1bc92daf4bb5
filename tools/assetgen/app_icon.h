// The application icon of the desktop entry: a sword before a moonlit hill on a rounded tile.
#pragma once

#include "asset_writer.h"

namespace vd::gen {

// The sizes the icon is written in (square, pixels).
inline constexpr int APP_ICON_SIZES[] = {16, 32, 48, 64, 128, 256};

// Writes icons/hicolor/<n>x<n>/apps/valdrenn.png for every size, laid out as the icon theme's folders.
void generate_app_icons(AssetWriter& out);

}  // namespace vd::gen
