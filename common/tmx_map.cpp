/*
 * Answers queries over a loaded map: it finds the tileset that owns a global id, turns a raw cell
 * into the image and rectangle to draw, and collects layers, objects and distinct used tiles.
 * Loading goes to the reader, and the tileset lookup relies on the tilesets being sorted by
 * firstgid, which read_map does.
 */
#include "common/tmx_map.h"

#include "common/tmx_reader.h"

#include <algorithm>
#include <set>

namespace vd {

TmxMap TmxMap::load(const std::string& path) { return TmxReader::read_map(path); }

const TmxTileset* TmxMap::tileset_for(std::uint32_t gid) const {
    gid &= ~TMX_FLAG_MASK;
    if (gid == 0) return nullptr;
    const TmxTileset* found = nullptr;
    // Keeps the last tileset whose firstgid is not above gid. Example: with firstgids 1 and 65 and
    // gid 70, it picks 65, and the local id becomes 5.
    for (const auto& ts : tilesets) {
        if (ts.firstgid > gid) break;
        found = &ts;
    }
    return found && found->contains(gid) ? found : nullptr;
}

std::optional<TmxTileSource> TmxMap::tile_source(std::uint32_t raw) const {
    TmxGid gid = TmxGid::from_raw(raw);
    const TmxTileset* ts = tileset_for(gid.id);
    if (!ts) return std::nullopt;
    int local = static_cast<int>(gid.id - ts->firstgid);
    const TmxImage* image = ts->image_for(local);
    auto rect = ts->source_rect(local);
    if (!image || !rect) return std::nullopt;
    return TmxTileSource{ts, local, image->path, *rect, gid};
}

const TmxLayer* TmxMap::find_layer(std::string_view name) const {
    for (const auto& layer : layers)
        if (layer.name == name) return &layer;
    return nullptr;
}

std::vector<const TmxLayer*> TmxMap::visible_tile_layers() const {
    std::vector<const TmxLayer*> out;
    for (const auto& layer : layers)
        if (layer.visible && layer.is_tile_layer()) out.push_back(&layer);
    return out;
}

std::vector<const TmxObject*> TmxMap::all_objects() const {
    std::vector<const TmxObject*> out;
    for (const auto& layer : layers)
        if (layer.kind == TmxLayerKind::object)
            for (const auto& obj : layer.objects) out.push_back(&obj);
    return out;
}

std::vector<std::uint32_t> TmxMap::used_tiles() const {
    std::set<std::uint32_t> used;
    for (const auto& layer : layers) {
        if (!layer.visible) continue;
        for (std::uint32_t c : layer.cells)
            if ((c & ~TMX_FLAG_MASK) != 0) used.insert(c & ~TMX_ROTATED_HEXAGONAL_120);
        for (const auto& obj : layer.objects)
            if (obj.visible && obj.is_tile_object()) used.insert(obj.gid.raw());
    }
    return {used.begin(), used.end()};
}

}  // namespace vd
