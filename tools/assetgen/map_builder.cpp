/*
 * Builds the Tiled maps of the world from their plans and writes each map's files: a recoloured
 * terrain and decor tileset image, an external terrain .tsx, the .tmx map and a backdrop picture.
 * Layers turns a MapPlan into grids of global tile ids, one grid per layer. tmx_text writes each
 * grid as zlib-compressed, base64-encoded little-endian ids, followed by portal and spawn objects.
 * preview renders the same grids over the stretched backdrop for the contact sheet. generate_maps
 * paints the two tilesets once, then recolours them for each plan's look.
 */
#include "map_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "map_plan.h"
#include "noise.h"
#include "palette.h"
#include "scenery.h"
#include "tile_art.h"

namespace vd::gen {

namespace {

// Global id 0 means an empty cell in TMX, so terrain ids start at 1. Decor ids follow directly
// after the TERRAIN_TILES terrain tiles.
constexpr int TERRAIN_FIRST = 1;
constexpr int DECOR_FIRST = TERRAIN_FIRST + TERRAIN_TILES;
// The top bit of a TMX global id marks a horizontally flipped tile. preview strips the top four
// flag bits with 0x0fffffff before looking the tile up.
constexpr std::uint32_t FLIP_H = 0x80000000u;

using Grid = std::vector<std::uint32_t>;

std::uint32_t terrain(int local) { return static_cast<std::uint32_t>(TERRAIN_FIRST + local); }
std::uint32_t decor(int local) { return static_cast<std::uint32_t>(DECOR_FIRST + local); }

// The layers of one map, cell by cell.
class Layers {
public:
    explicit Layers(const MapPlan& plan) : p_(plan) {}

    // Row-major, width * height cells, all 0 (empty).
    Grid empty() const { return Grid(static_cast<std::size_t>(p_.width) * p_.height, 0); }

    // Cells outside the map are silently dropped, so trees, props and decorations near an edge may
    // be clipped.
    void put(Grid& g, int col, int row, std::uint32_t gid) const {
        if (col >= 0 && col < p_.width && row >= 0 && row < p_.height) {
            g[static_cast<std::size_t>(row) * p_.width + col] = gid;
        }
    }

    // Example with top = 20 and height 32: row 20 is grass, 21-22 topsoil, 23-26 deep earth, 27-29
    // deep earth, and 30-31 bedrock. The row 3-6 band never becomes bedrock, even on a shallow
    // column.
    Grid ground() const {
        Grid g = empty();
        for (int col = 0; col < p_.width; ++col) {
            const int top = p_.surface_row(col);
            // Columns 0 and 1 are a stone wall over their whole height, with no grass.
            const bool wall = col <= 1;
            for (int row = top; row < p_.height; ++row) {
                int tile = T_DIRT_A;
                // The hash depends only on column and row, so tile variants repeat identically on
                // every run.
                const double h = hash01(col, row, 5);
                if (wall) {
                    tile = row == top ? T_STONE_BLOCK_TOP : T_STONE_BLOCK;
                } else if (row == top) {
                    // A neighbour whose surface row is larger lies lower, so this top cell shows
                    // an exposed side and gets an edge tile. The left side wins when both are
                    // open.
                    const bool left_open = col > 0 && p_.surface_row(col - 1) > top;
                    const bool right_open = col + 1 < p_.width && p_.surface_row(col + 1) > top;
                    tile = left_open ? T_GRASS_LEFT : (right_open ? T_GRASS_RIGHT : (h < 0.33 ? T_GRASS_A : (h < 0.66 ? T_GRASS_B : T_GRASS_C)));
                } else if (row - top < 3) {
                    // Here a side is exposed when the neighbour's surface lies below this row, not
                    // just below the top.
                    const bool left_open = col > 0 && p_.surface_row(col - 1) > row;
                    const bool right_open = col + 1 < p_.width && p_.surface_row(col + 1) > row;
                    tile = left_open ? T_DIRT_LEFT : (right_open ? T_DIRT_RIGHT : (h < 0.15 ? T_ROOTS : (h < 0.55 ? T_DIRT_A : (h < 0.85 ? T_DIRT_B : T_DIRT_STONES))));
                } else if (row - top < 7) {
                    tile = h < 0.5 ? T_DEEP_A : T_DEEP_B;
                } else {
                    tile = row >= p_.height - 2 ? T_BEDROCK : (h < 0.5 ? T_DEEP_A : T_DEEP_B);
                }
                put(g, col, row, terrain(tile));
            }
        }
        // Crates replace ground cells after the terrain pass, so they sit in a collision layer.
        for (const PropPlan& crate : p_.crates) {
            put(g, crate.col, crate.row, terrain(static_cast<int>(crate.local)));
        }
        return g;
    }

    Grid platforms() const {
        Grid g = empty();
        for (const PlatformPlan& p : p_.platforms) {
            for (int i = 0; i < p.length; ++i) {
                int tile = p.wood ? T_WOOD_MID : T_PLAT_MID;
                // A platform of length 1 gets only the left cap.
                if (i == 0) {
                    tile = p.wood ? T_WOOD_LEFT : T_PLAT_LEFT;
                } else if (i == p.length - 1) {
                    tile = p.wood ? T_WOOD_RIGHT : T_PLAT_RIGHT;
                }
                put(g, p.col + i, p.row, terrain(tile));
            }
        }
        for (const RuinPlan& r : p_.ruins) {
            for (int col = r.col; col < r.col + r.width; ++col) {
                // A ruin fills from its top down to, but not including, each column's surface row.
                // A column whose surface is at or above r.top gets nothing.
                for (int row = r.top; row < p_.surface_row(col); ++row) {
                    put(g, col, row, terrain(row == r.top ? T_STONE_BLOCK_TOP : T_STONE_BLOCK));
                }
            }
        }
        return g;
    }

    Grid background() const {
        Grid g = empty();
        for (int col : p_.trees) {
            // The tree's ground is read under its middle column, col + 1. The 3 by 5 block of
            // decor tiles ends one row above it.
            const int ground_row = p_.surface_row(col + 1);
            for (int ty = 0; ty < 5; ++ty) {
                for (int tx = 0; tx < 3; ++tx) {
                    // Tree tiles lie in the decor sheet as a 3-wide, 5-high block starting at
                    // D_TREE, one sheet row apart.
                    put(g, col + tx, ground_row - 5 + ty, decor(D_TREE + ty * DECOR_COLUMNS + tx));
                }
            }
        }
        // Props are written after trees, so a prop overwrites any tree cell it shares.
        for (const PropPlan& prop : p_.props) {
            const std::uint32_t gid = prop.terrain ? terrain(static_cast<int>(prop.local)) : decor(static_cast<int>(prop.local));
            put(g, prop.col, prop.row, prop.flip ? (gid | FLIP_H) : gid);
        }
        return g;
    }

    Grid front() const {
        Grid g = empty();
        // Seeded per plan, so the scattering is the same on every run. A second draw happens only
        // when a tile is chosen, so changing any threshold shifts every later column's choices.
        Random rnd(p_.front_seed);
        // Starts at column 2, past the wall.
        for (int col = 2; col < p_.width; ++col) {
            const double r = rnd.uniform();
            int tile = -1;
            // Cumulative thresholds: 22% tuft A, 16% tuft B, 6% each flower colour, 3% mushroom,
            // 3% rock, 4% fern. The remaining 40% of columns stay bare.
            if (r < 0.22) {
                tile = D_TUFT_A;
            } else if (r < 0.38) {
                tile = D_TUFT_B;
            } else if (r < 0.44) {
                tile = D_FLOWERS_RED;
            } else if (r < 0.50) {
                tile = D_FLOWERS_BLUE;
            } else if (r < 0.53) {
                tile = D_MUSHROOM;
            } else if (r < 0.56) {
                tile = D_ROCK;
            } else if (r < 0.60) {
                tile = D_FERN;
            }
            if (tile >= 0) {
                std::uint32_t gid = decor(tile);
                if (rnd.uniform() < 0.5) {
                    gid |= FLIP_H;  // mirrored copies for variety
                }
                // Placed one row above the column's top_row.
                put(g, col, p_.top_row(col) - 1, gid);
            }
        }
        return g;
    }

    // A barrier that would block the way if its layer were shown; hidden layers are neither drawn nor solid.
    Grid hidden() const {
        Grid g = empty();
        // Fixed cells, column 45 rows 24 to 31, whatever the plan's size.
        for (int row = 24; row < 32; ++row) {
            put(g, 45, row, terrain(T_BARRIER));
        }
        return g;
    }

private:
    const MapPlan& p_;
};

std::string base64(const std::vector<unsigned char>& data) {
    // The standard base64 alphabet, with '=' padding.
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Whole 3-byte groups become 4 characters each. A leftover 1 or 2 bytes gets 2 or 3 characters
    // plus padding. For 4 input bytes, one group is encoded, then 1 byte, giving 8 characters
    // ending in "==".
    for (; i + 2 < data.size(); i += 3) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i + 1 == data.size()) {
        const unsigned v = data[i] << 16;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string encode_layer(const Grid& g) {
    std::vector<unsigned char> raw;
    raw.reserve(g.size() * 4);
    // Each id is stored as 4 bytes, least significant first, which is the byte order TMX layer
    // data uses.
    for (std::uint32_t v : g) {
        raw.push_back(static_cast<unsigned char>(v & 0xff));
        raw.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
        raw.push_back(static_cast<unsigned char>((v >> 16) & 0xff));
        raw.push_back(static_cast<unsigned char>((v >> 24) & 0xff));
    }
    // compressBound gives the worst-case size. compress2 then shrinks size to the bytes actually
    // written, and the buffer is cut to that size.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib failed on a map layer");
    }
    packed.resize(size);
    return base64(packed);
}

void write_layer(std::ostringstream& x, const MapPlan& plan, int id, const std::string& name, const Grid& g,
                 bool collision, bool visible = true) {
    x << "  <layer id=\"" << id << "\" name=\"" << name << "\" width=\"" << plan.width << "\" height=\"" << plan.height
      << "\"";
    // The visible attribute is written only for hidden layers.
    if (!visible) {
        x << " visible=\"0\"";
    }
    x << ">\n";
    // Layers that block movement carry a "collision" property set to true.
    if (collision) {
        x << "    <properties>\n      <property name=\"collision\" type=\"bool\" value=\"true\"/>\n    </properties>\n";
    }
    x << "    <data encoding=\"base64\" compression=\"zlib\">\n      " << encode_layer(g) << "\n    </data>\n  </layer>\n";
}

std::string tmx_text(const MapPlan& plan) {
    const Layers layers(plan);
    std::ostringstream x;
    // One object per portal and per enemy spawn, plus the player spawn. With 2 portals and 3
    // spawns, the ids run 1-2 for portals, 3 for the player and 4-6 for enemies, and nextobjectid
    // is 7.
    const int object_count = static_cast<int>(plan.portals.size() + plan.spawns.size()) + 1;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x << "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
      << plan.width << "\" height=\"" << plan.height << "\" tilewidth=\"" << TILE << "\" tileheight=\"" << TILE
      << "\" infinite=\"0\" nextlayerid=\"8\" nextobjectid=\"" << object_count + 1 << "\">\n";
    x << " <properties>\n  <property name=\"title\" value=\"" << plan.title << "\"/>\n </properties>\n";
    // The path is relative to the .tmx in maps/, matching the maps/<base>/terrain.tsx written by
    // generate_maps.
    x << " <tileset firstgid=\"" << TERRAIN_FIRST << "\" source=\"" << plan.base << "/terrain.tsx\"/>\n";
    // The decor tileset is embedded in the map. Its image height is the number of full sheet rows
    // times TILE.
    x << " <tileset firstgid=\"" << DECOR_FIRST << "\" name=\"decor\" tilewidth=\"" << TILE << "\" tileheight=\"" << TILE
      << "\" tilecount=\"" << DECOR_TILES << "\" columns=\"" << DECOR_COLUMNS << "\">\n";
    x << "  <image source=\"" << plan.base << "/decor.png\" width=\"" << DECOR_COLUMNS * TILE << "\" height=\""
      << (DECOR_TILES / DECOR_COLUMNS) * TILE << "\"/>\n </tileset>\n";
    // Layer order is draw order: background first, then ground, platforms and the front
    // decorations.
    write_layer(x, plan, 1, "background", layers.background(), false);
    write_layer(x, plan, 2, "ground", layers.ground(), true);
    write_layer(x, plan, 3, "platforms", layers.platforms(), true);
    write_layer(x, plan, 4, "decor_front", layers.front(), false);
    if (plan.hidden_barrier) {
        write_layer(x, plan, 5, "blocked_hidden", layers.hidden(), true, false);
    }
    int id = 1;
    x << "  <objectgroup id=\"6\" name=\"portals\">\n";
    for (const PortalPlan& p : plan.portals) {
        x << "   <object id=\"" << id++ << "\" name=\"portal\" x=\"" << p.x << "\" y=\"" << p.y << "\"";
        // A portal with a positive width becomes a rectangle. One with zero width becomes a point
        // object, marked by <point/> after its properties.
        if (p.w > 0) {
            x << " width=\"" << p.w << "\" height=\"" << p.h << "\">\n";
        } else {
            x << ">\n";
        }
        x << "    <properties>\n     <property name=\"radius\" type=\"float\" value=\"" << p.radius << "\"/>\n"
          << "     <property name=\"target_map\" type=\"int\" value=\"" << p.target_map << "\"/>\n"
          << "     <property name=\"target_x\" type=\"int\" value=\"" << p.target_x << "\"/>\n"
          << "     <property name=\"target_y\" type=\"int\" value=\"" << p.target_y << "\"/>\n    </properties>\n";
        if (p.w == 0) {
            x << "    <point/>\n";
        }
        x << "   </object>\n";
    }
    x << "  </objectgroup>\n";
    x << "  <objectgroup id=\"7\" name=\"spawns\">\n";
    x << "   <object id=\"" << id++ << "\" name=\"player_spawn\" x=\"" << plan.spawn_x << "\" y=\"" << plan.spawn_y
      << "\">\n    <point/>\n   </object>\n";
    for (const SpawnPlan& s : plan.spawns) {
        // The point is the top-left corner of the enemy's 32 by 32 box standing on the ground.
        const int px = s.col * TILE;
        // Example: for a column whose surface row is 20, the point's y is 20 * TILE - 32, one box
        // height above the ground line.
        const int py = plan.surface_row(s.col) * TILE - 32;
        x << "   <object id=\"" << id++ << "\" name=\"enemy_spawn\" x=\"" << px << "\" y=\"" << py << "\">\n";
        x << "    <properties>\n     <property name=\"count\" type=\"int\" value=\"" << s.count << "\"/>\n"
          << "     <property name=\"enemy\" value=\"" << s.enemy << "\"/>\n    </properties>\n    <point/>\n   </object>\n";
    }
    x << "  </objectgroup>\n</map>\n";
    return x.str();
}

std::string tsx_text() {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x << "<tileset version=\"1.10\" tiledversion=\"1.10.2\" name=\"terrain\" tilewidth=\"" << TILE << "\" tileheight=\""
      << TILE << "\" tilecount=\"" << TERRAIN_TILES << "\" columns=\"" << TERRAIN_COLUMNS << "\">\n";
    // The image path is relative to the .tsx, which sits next to terrain.png in the map's folder.
    x << " <image source=\"terrain.png\" width=\"" << TERRAIN_COLUMNS * TILE << "\" height=\""
      << (TERRAIN_TILES / TERRAIN_COLUMNS) * TILE << "\"/>\n</tileset>\n";
    return x.str();
}

Canvas backdrop(const MapPlan& plan) {
    Canvas c(1920, 1080);
    paint_landscape(c, plan.backdrop);
    return c;
}

// The shared tile pictures in the plan's colours: the ruins' grass is grey moss over cold stone.
Canvas coloured(const Canvas& tiles, TileLook look) {
    // The meadow look uses the tile pictures unchanged.
    if (look == TileLook::meadow) {
        return tiles;
    }
    Canvas out = tiles;
    for (Rgba& px : out.pixels()) {
        // Luminance with 30/59/11 weights. The mix keeps 70% grey, takes less of the original red
        // and green, and adds blue with a +6 lift. For grass (60, 160, 40): grey is 116 and the
        // result is (93, 129, 110). Only blue can exceed 255, so only blue is clamped. Alpha is
        // kept.
        const int grey = (px.r * 30 + px.g * 59 + px.b * 11) / 100;
        px = Rgba{static_cast<std::uint8_t>((grey * 7 + px.r * 2) / 10), static_cast<std::uint8_t>((grey * 7 + px.g * 3) / 10),
                  static_cast<std::uint8_t>(std::min(255, (grey * 8 + px.b * 3) / 10 + 6)), px.a};
    }
    return out;
}

// A picture of the whole map as the client draws it (backdrop stretched over it), for the contact sheet.
Canvas preview(const MapPlan& plan, const Canvas& terrain_png, const Canvas& decor_png) {
    const Layers layers(plan);
    Canvas c(plan.width * TILE, plan.height * TILE);
    // The 1920 by 1080 backdrop is stretched with nearest sampling to the map's full pixel size.
    const Canvas sky = backdrop(plan).scaled_nearest(plan.width * TILE, plan.height * TILE);
    c.paste(sky, 0, 0);
    // The same grids as in the .tmx, in the same order. The hidden barrier layer is not drawn.
    const Grid grids[] = {layers.background(), layers.ground(), layers.platforms(), layers.front()};
    for (const Grid& g : grids) {
        for (int row = 0; row < plan.height; ++row) {
            for (int col = 0; col < plan.width; ++col) {
                const std::uint32_t raw = g[static_cast<std::size_t>(row) * plan.width + col];
                const std::uint32_t gid = raw & 0x0fffffffu;
                if (gid == 0) {
                    continue;
                }
                const bool is_terrain = gid < static_cast<std::uint32_t>(DECOR_FIRST);
                // Turns a global id back into a sheet index. The index gives the tile's column
                // (local % columns) and row (local / columns) in the sheet.
                const int local = static_cast<int>(gid) - (is_terrain ? TERRAIN_FIRST : DECOR_FIRST);
                const int columns = is_terrain ? TERRAIN_COLUMNS : DECOR_COLUMNS;
                const Canvas& src = is_terrain ? terrain_png : decor_png;
                const Canvas tile = src.crop((local % columns) * TILE, (local / columns) * TILE, TILE, TILE);
                c.draw(tile, col * TILE, row * TILE, (raw & FLIP_H) != 0);
            }
        }
    }
    // The player's box at its spawn point.
    c.frame_rect(plan.spawn_x, plan.spawn_y, 128, 128, pal::CRIMSON_LIGHT, 2);
    return c;
}

}  // namespace

void generate_maps(AssetWriter& out) {
    // Both sheets are painted once and reused for every map, where only the recolouring differs.
    const Canvas terrain_png = paint_terrain_tileset();
    const Canvas decor_png = paint_decor_tileset();
    for (const MapPlan& plan : world_maps()) {
        const Canvas terrain_look = coloured(terrain_png, plan.look);
        const Canvas decor_look = coloured(decor_png, plan.look);
        const std::string folder = "maps/" + plan.base;
        out.png(folder + "/terrain.png", terrain_look);
        out.png(folder + "/decor.png", decor_look);
        out.text(folder + "/terrain.tsx", tsx_text());
        std::string tmx = tmx_text(plan);
        // The NPC layer is merged into the finished map text, after all the layers and object
        // groups.
        if (!plan.npcs.empty()) tmx = with_npc_layer(tmx, plan.npcs);
        out.text("maps/" + plan.base + ".tmx", tmx);
        out.png(folder + "/" + plan.base + ".png", backdrop(plan), true);
        // The preview is passed to out.remember rather than written as a file.
        out.remember("maps/" + plan.base + ".tmx (preview)", preview(plan, terrain_look, decor_look));
    }
}

}  // namespace vd::gen
