/*
 * Builds everything a map needs that never changes during a stay. The constructor loads the map
 * first, then derives the renderer, collision grids, backdrop and portal links from it.
 * MapAssetCache::get hands out shared assets, moving each requested one to the front and dropping
 * whatever falls past KEEP. Asking again for a kept map therefore reuses the loaded assets instead
 * of reading its files again.
 */
#include "world/map_assets.h"

#include <algorithm>

#include "common/print_line.h"
#include "core/map_names.h"
#include "core/resource_path.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "world/letterbox.h"
#include "world/map_renderer.h"

namespace vd {

namespace {

// Only visible tile layers whose "collision" property is true become collision layers. The
// TMX_FLAG_MASK bits are cleared from each cell, so a flipped copy of a tile counts as the same
// tile id.
MapCollision collision_of(const TmxMap& map) {
    MapCollision collision;
    collision.tile_width = map.tilewidth;
    collision.tile_height = map.tileheight;
    collision.width = map.width;
    collision.height = map.height;
    for (const TmxLayer* layer : map.visible_tile_layers()) {
        if (!layer->properties.flag("collision").value_or(false)) continue;
        MapCollision::Layer solid;
        solid.width = layer->width;
        solid.height = layer->height;
        solid.tiles.reserve(layer->cells.size());
        for (std::uint32_t raw : layer->cells) solid.tiles.push_back(raw & ~TMX_FLAG_MASK);
        collision.layers.push_back(std::move(solid));
    }
    return collision;
}

}  // namespace

MapAssets::MapAssets(const std::string& file)
    : map_filename(file), map(TmxMap::load(get_asset_path("maps/" + file))) {
    // The map member is already loaded when the body runs, so every later step works from it. A
    // throw from TmxMap::load or from the renderer means no MapAssets is ever constructed.
    renderer = std::make_unique<MapRenderer>(map);
    collision = collision_of(map);
    backdrop = load_backdrop(file);
    portals = PortalLink::read(map);
}

MapAssets::~MapAssets() = default;

SurfacePtr MapAssets::load_backdrop(const std::string& file) {
    const std::string base = map_base_name(file);
    std::string error;
    SurfacePtr image = load_image(get_asset_path("maps/" + base + "/" + base + ".png"), &error);
    if (!image) {
        print_line("Failed to load background image for " + file + ": " + error);
        // A failed load still gives a surface of the world's size, so this path never returns a
        // null backdrop.
        return create_surface(Letterbox::BASE_WIDTH, Letterbox::BASE_HEIGHT);
    }
    // Any other size is scaled to the world size. `scale` may return null, which is why the line
    // below checks `image` first.
    if (image->w != Letterbox::BASE_WIDTH || image->h != Letterbox::BASE_HEIGHT)
        image = scale(image.get(), Letterbox::BASE_WIDTH, Letterbox::BASE_HEIGHT);
    // An opaque backdrop covers the whole world surface: drawing it is a plain copy.
    if (image && MapRenderer::fully_opaque(image.get())) SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_NONE);
    return image;
}

std::shared_ptr<MapAssets> MapAssetCache::get(const std::string& file) {
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const auto& a) { return a->map_filename == file; });
    std::shared_ptr<MapAssets> assets;
    if (found != kept_.end()) {
        assets = *found;
        kept_.erase(found);
    } else {
        assets = std::make_shared<MapAssets>(file);
    }
    // Found or new, the assets go to the front. With KEEP at 3, a fourth distinct map pushes the
    // least recently used one out of the list. Anyone still holding its shared_ptr keeps it alive.
    kept_.insert(kept_.begin(), assets);
    if (kept_.size() > KEEP) kept_.resize(KEEP);
    return assets;
}

bool MapAssetCache::holds(const std::string& file) const {
    return std::any_of(kept_.begin(), kept_.end(), [&](const auto& a) { return a->map_filename == file; });
}

}  // namespace vd
