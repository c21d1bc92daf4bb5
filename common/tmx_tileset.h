#pragma once
// One tileset of a map, embedded in the .tmx file or loaded from an external .tsx file.
#include "common/tmx_properties.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vd {

struct TmxRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TmxRect&) const = default;
};

struct TmxImage {
    std::string source;             // as written in the file
    std::string path;               // resolved against the folder of the file that names it
    int width = 0;                  // as declared (0 when the file leaves it out)
    int height = 0;
    std::string transparent_color;  // "trans" colour key, e.g. "ff00ff"; empty when none
    bool empty() const { return source.empty(); }
};

class TmxTileset {
public:
    std::uint32_t firstgid = 1;
    std::string name;
    std::string source_file;  // the .tsx file of an external tileset; empty when embedded
    int tilewidth = 0;
    int tileheight = 0;
    int spacing = 0;
    int margin = 0;
    int tilecount = 0;
    int columns = 0;
    TmxImage image;  // the sheet; empty for a collection of single images
    std::map<int, TmxImage> tile_images;  // single images of a collection, by local id
    std::map<int, TmxProperties> tile_properties;  // by local id
    TmxProperties properties;

    // True when the global id (flags removed) falls inside this tileset.
    bool contains(std::uint32_t gid) const;
    // The image that holds the local tile, or nullptr.
    const TmxImage* image_for(int local_id) const;
    // Where the local tile sits in its image, or nothing when the id is outside the tileset.
    std::optional<TmxRect> source_rect(int local_id) const;
};

}  // namespace vd
