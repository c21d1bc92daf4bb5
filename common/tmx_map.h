#pragma once
// A tile map in the TMX format of the Tiled editor (orthogonal maps), read whole into memory.
//
//   TmxMap map = TmxMap::load("client/assets/maps/sydney_a.tmx");   // throws TmxError
//   for (const TmxLayer* layer : map.visible_tile_layers())
//       for (int row = 0; row < layer->height; ++row)
//           for (int col = 0; col < layer->width; ++col)
//               if (auto src = map.tile_source(layer->raw_at(col, row)))
//                   ... cut src->rect out of the image at src->image_path, apply src->gid's flips ...
#include "common/tmx_error.h"
#include "common/tmx_gid.h"
#include "common/tmx_layer.h"
#include "common/tmx_object.h"
#include "common/tmx_properties.h"
#include "common/tmx_tileset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

// Where the picture of one tile comes from.
struct TmxTileSource {
    const TmxTileset* tileset = nullptr;
    int local_id = 0;        // id inside the tileset
    std::string image_path;  // resolved against the .tmx or .tsx that names it
    TmxRect rect;            // the tile's rectangle in that image
    TmxGid gid;              // the id and its flip flags, to be applied to the cut-out tile
};

class TmxMap {
public:
    // Reads a .tmx file and the .tsx files it names. Any file that cannot be read or understood
    // throws TmxError naming the file and the problem.
    static TmxMap load(const std::string& path);

    std::string path;  // the file it was read from
    std::string orientation = "orthogonal";
    std::string render_order = "right-down";
    int width = 0;       // in tiles
    int height = 0;
    int tilewidth = 0;   // in pixels
    int tileheight = 0;
    std::string background_color;
    TmxProperties properties;
    std::vector<TmxTileset> tilesets;  // by ascending firstgid
    std::vector<TmxLayer> layers;      // file order

    int pixel_width() const { return width * tilewidth; }
    int pixel_height() const { return height * tileheight; }

    // The tileset of a global id (flags are ignored), or nullptr for 0 and unknown ids.
    const TmxTileset* tileset_for(std::uint32_t gid) const;
    // Image and rectangle for a raw cell value, or nothing for an empty cell or an unknown id.
    std::optional<TmxTileSource> tile_source(std::uint32_t raw) const;

    // The first layer of that name, or nullptr.
    const TmxLayer* find_layer(std::string_view name) const;
    // Visible tile layers in file order.
    std::vector<const TmxLayer*> visible_tile_layers() const;
    // Every object of every object layer (visible or not), in file order.
    std::vector<const TmxObject*> all_objects() const;
    // The distinct raw cell values (flags included, 0 left out) of the visible tile layers and the
    // visible tile objects, ascending: the tile images a renderer has to prepare.
    std::vector<std::uint32_t> used_tiles() const;
};

}  // namespace vd
