/*
 * Answers which global ids a tileset holds and where each tile sits. A sheet holds local ids 0 to
 * tilecount-1 laid out in a grid. A collection holds only the ids present in tile_images.
 */
#include "common/tmx_tileset.h"

namespace vd {

bool TmxTileset::contains(std::uint32_t gid) const {
    if (gid < firstgid) return false;
    std::uint32_t local = gid - firstgid;
    if (!image.empty()) return local < static_cast<std::uint32_t>(tilecount);
    return tile_images.count(static_cast<int>(local)) > 0;
}

const TmxImage* TmxTileset::image_for(int local_id) const {
    if (local_id < 0) return nullptr;
    if (!image.empty()) return local_id < tilecount ? &image : nullptr;
    auto it = tile_images.find(local_id);
    return it == tile_images.end() ? nullptr : &it->second;
}

std::optional<TmxRect> TmxTileset::source_rect(int local_id) const {
    if (local_id < 0) return std::nullopt;
    if (image.empty()) {
        auto it = tile_images.find(local_id);
        if (it == tile_images.end()) return std::nullopt;
        int w = it->second.width > 0 ? it->second.width : tilewidth;
        int h = it->second.height > 0 ? it->second.height : tileheight;
        return TmxRect{0, 0, w, h};
    }
    if (local_id >= tilecount || columns <= 0) return std::nullopt;
    // With 8 columns, margin 1, spacing 2 and 16-pixel tiles, local id 10 is column 2, row 1, so
    // it sits at x = 1+2*18 = 37, y = 1+18 = 19.
    int col = local_id % columns;
    int row = local_id / columns;
    return TmxRect{margin + col * (tilewidth + spacing), margin + row * (tileheight + spacing), tilewidth,
                   tileheight};
}

}  // namespace vd
