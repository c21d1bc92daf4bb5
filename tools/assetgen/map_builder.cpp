#include "map_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "noise.h"
#include "npc_layer.h"
#include "palette.h"
#include "scenery.h"
#include "tile_art.h"

namespace vd::gen {

namespace {

constexpr int MAP_W = 120;
constexpr int MAP_H = 45;
constexpr int TERRAIN_FIRST = 1;
constexpr int DECOR_FIRST = TERRAIN_FIRST + TERRAIN_TILES;
constexpr std::uint32_t FLIP_H = 0x80000000u;

using Grid = std::vector<std::uint32_t>;

Grid empty_grid() { return Grid(static_cast<std::size_t>(MAP_W) * MAP_H, 0); }

void put(Grid& g, int col, int row, std::uint32_t gid) {
    if (col >= 0 && col < MAP_W && row >= 0 && row < MAP_H) {
        g[static_cast<std::size_t>(row) * MAP_W + col] = gid;
    }
}

std::uint32_t terrain(int local) { return static_cast<std::uint32_t>(TERRAIN_FIRST + local); }
std::uint32_t decor(int local) { return static_cast<std::uint32_t>(DECOR_FIRST + local); }

// First solid row of the ground in each column.
int surface_row(int col) {
    if (col <= 1) {
        return 12;
    }
    if (col <= 14) {
        return 30;
    }
    if (col <= 16) {
        return 31;
    }
    if (col <= 55) {
        return 32;
    }
    if (col <= 57) {
        return 31;
    }
    if (col <= 59) {
        return 30;
    }
    if (col <= 74) {
        return 29;
    }
    if (col <= 76) {
        return 30;
    }
    if (col <= 78) {
        return 31;
    }
    if (col <= 100) {
        return 32;
    }
    if (col <= 103) {
        return 31;
    }
    return 30;
}

struct Platform {
    int col, row, length;
    bool wood;
};

// Floating platforms. Where a player can be put back after a fall (x from 1110 on) they float high (row 22 or
// above): a fall from y 750 passes beside them instead of landing inside one.
constexpr Platform PLATFORMS[] = {
    {24, 28, 5, false}, {30, 25, 4, true}, {53, 22, 4, true},
    {64, 21, 5, false}, {84, 22, 5, true}, {100, 22, 5, true},
};

// Stone ruins rising from the ground: solid from their top row down to the ground.
struct Ruin {
    int col, top, width;
};
constexpr Ruin RUINS[] = {{46, 30, 5}, {92, 30, 4}, {94, 29, 2}};

Grid ground_layer() {
    Grid g = empty_grid();
    for (int col = 0; col < MAP_W; ++col) {
        const int top = surface_row(col);
        const bool wall = col <= 1;
        for (int row = top; row < MAP_H; ++row) {
            int tile = T_DIRT_A;
            const double h = hash01(col, row, 5);
            if (wall) {
                tile = row == top ? T_STONE_BLOCK_TOP : T_STONE_BLOCK;
            } else if (row == top) {
                const bool left_open = col > 0 && surface_row(col - 1) > top;
                const bool right_open = col + 1 < MAP_W && surface_row(col + 1) > top;
                tile = left_open ? T_GRASS_LEFT : (right_open ? T_GRASS_RIGHT : (h < 0.33 ? T_GRASS_A : (h < 0.66 ? T_GRASS_B : T_GRASS_C)));
            } else if (row - top < 3) {
                const bool left_open = col > 0 && surface_row(col - 1) > row;
                const bool right_open = col + 1 < MAP_W && surface_row(col + 1) > row;
                tile = left_open ? T_DIRT_LEFT : (right_open ? T_DIRT_RIGHT : (h < 0.15 ? T_ROOTS : (h < 0.55 ? T_DIRT_A : (h < 0.85 ? T_DIRT_B : T_DIRT_STONES))));
            } else if (row - top < 7) {
                tile = h < 0.5 ? T_DEEP_A : T_DEEP_B;
            } else {
                tile = row >= MAP_H - 2 ? T_BEDROCK : (h < 0.5 ? T_DEEP_A : T_DEEP_B);
            }
            put(g, col, row, terrain(tile));
        }
    }
    // A pair of crates on the plateau.
    put(g, 70, 28, terrain(T_CRATE));
    put(g, 71, 28, terrain(T_CRATE));
    return g;
}

Grid platform_layer() {
    Grid g = empty_grid();
    for (const Platform& p : PLATFORMS) {
        for (int i = 0; i < p.length; ++i) {
            int tile = p.wood ? T_WOOD_MID : T_PLAT_MID;
            if (i == 0) {
                tile = p.wood ? T_WOOD_LEFT : T_PLAT_LEFT;
            } else if (i == p.length - 1) {
                tile = p.wood ? T_WOOD_RIGHT : T_PLAT_RIGHT;
            }
            put(g, p.col + i, p.row, terrain(tile));
        }
    }
    for (const Ruin& r : RUINS) {
        for (int col = r.col; col < r.col + r.width; ++col) {
            for (int row = r.top; row < surface_row(col); ++row) {
                put(g, col, row, terrain(row == r.top ? T_STONE_BLOCK_TOP : T_STONE_BLOCK));
            }
        }
    }
    return g;
}

void place_tree(Grid& g, int col, int ground_row) {
    for (int ty = 0; ty < 5; ++ty) {
        for (int tx = 0; tx < 3; ++tx) {
            put(g, col + tx, ground_row - 5 + ty, decor(D_TREE + ty * DECOR_COLUMNS + tx));
        }
    }
}

Grid background_layer() {
    Grid g = empty_grid();
    for (int col : {5, 19, 40, 62, 81, 96, 110}) {
        place_tree(g, col, surface_row(col + 1));
    }
    for (int col : {11, 58, 88}) {
        for (int ty = 0; ty < 4; ++ty) {
            put(g, col, surface_row(col) - 4 + ty, decor(D_PILLAR + ty * DECOR_COLUMNS));
        }
    }
    for (int col : {27, 44, 67, 103}) {
        put(g, col, surface_row(col) - 1, decor(D_BUSH_LEFT));
        put(g, col + 1, surface_row(col) - 1, decor(D_BUSH_RIGHT));
    }
    for (int col : {34, 78, 115}) {
        put(g, col, surface_row(col) - 1, decor(D_LANTERN_POST));
        put(g, col, surface_row(col) - 2, decor(D_LANTERN_TOP));
    }
    for (int col = 52; col < 55; ++col) {
        put(g, col, surface_row(col) - 1, decor(D_FENCE));
    }
    put(g, 36, surface_row(36) - 1, decor(D_SIGN));
    put(g, 73, 28, decor(D_BARREL));
    put(g, 90, surface_row(90) - 1, decor(D_STUMP));
    put(g, 9, surface_row(9) - 1, decor(D_CRYSTAL));
    put(g, 113, surface_row(113) - 1, decor(D_CRYSTAL) | FLIP_H);
    // Vines hanging under two platforms.
    put(g, 54, 23, decor(D_VINE_TOP));
    put(g, 86, 23, decor(D_VINE_TOP));
    return g;
}

// The highest solid row of a column, ruins included.
int top_row(int col) {
    int top = surface_row(col);
    for (const Ruin& r : RUINS) {
        if (col >= r.col && col < r.col + r.width) {
            top = std::min(top, r.top);
        }
    }
    return top;
}

Grid front_layer() {
    Grid g = empty_grid();
    Random rnd(4242);
    for (int col = 2; col < MAP_W; ++col) {
        const double r = rnd.uniform();
        int tile = -1;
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
            put(g, col, top_row(col) - 1, gid);
        }
    }
    return g;
}

Grid hidden_layer() {
    // A barrier that would block the way if its layer were shown; hidden layers are neither drawn nor solid.
    Grid g = empty_grid();
    for (int row = 24; row < 32; ++row) {
        put(g, 45, row, terrain(T_BARRIER));
    }
    return g;
}

std::string base64(const std::vector<unsigned char>& data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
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
    for (std::uint32_t v : g) {
        raw.push_back(static_cast<unsigned char>(v & 0xff));
        raw.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
        raw.push_back(static_cast<unsigned char>((v >> 16) & 0xff));
        raw.push_back(static_cast<unsigned char>((v >> 24) & 0xff));
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib failed on a map layer");
    }
    packed.resize(size);
    return base64(packed);
}

void write_layer(std::ostringstream& x, int id, const std::string& name, const Grid& g, bool collision,
                 bool visible = true) {
    x << "  <layer id=\"" << id << "\" name=\"" << name << "\" width=\"" << MAP_W << "\" height=\"" << MAP_H << "\"";
    if (!visible) {
        x << " visible=\"0\"";
    }
    x << ">\n";
    if (collision) {
        x << "    <properties>\n      <property name=\"collision\" type=\"bool\" value=\"true\"/>\n    </properties>\n";
    }
    x << "    <data encoding=\"base64\" compression=\"zlib\">\n      " << encode_layer(g) << "\n    </data>\n  </layer>\n";
}

struct Spawn {
    const char* enemy;
    int col;
    int count;
};

constexpr Spawn SPAWNS[] = {
    {"wolf", 22, 2},    {"slime", 45, 3},    {"slime", 52, 2},    {"goblin", 63, 2}, {"goblin", 72, 2},
    {"skeleton", 83, 2}, {"skeleton", 98, 2}, {"ogre_warlord", 110, 1},
};

std::string tmx_text() {
    std::ostringstream x;
    const int object_count = 3 + static_cast<int>(sizeof(SPAWNS) / sizeof(SPAWNS[0])) + 1;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x << "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
      << MAP_W << "\" height=\"" << MAP_H << "\" tilewidth=\"" << TILE << "\" tileheight=\"" << TILE
      << "\" infinite=\"0\" nextlayerid=\"8\" nextobjectid=\"" << object_count + 1 << "\">\n";
    x << " <properties>\n  <property name=\"title\" value=\"Sydney Vale\"/>\n </properties>\n";
    x << " <tileset firstgid=\"" << TERRAIN_FIRST << "\" source=\"sydney_a/terrain.tsx\"/>\n";
    x << " <tileset firstgid=\"" << DECOR_FIRST << "\" name=\"decor\" tilewidth=\"" << TILE << "\" tileheight=\"" << TILE
      << "\" tilecount=\"" << DECOR_TILES << "\" columns=\"" << DECOR_COLUMNS << "\">\n";
    x << "  <image source=\"sydney_a/decor.png\" width=\"" << DECOR_COLUMNS * TILE << "\" height=\""
      << (DECOR_TILES / DECOR_COLUMNS) * TILE << "\"/>\n </tileset>\n";
    write_layer(x, 1, "background", background_layer(), false);
    write_layer(x, 2, "ground", ground_layer(), true);
    write_layer(x, 3, "platforms", platform_layer(), true);
    write_layer(x, 4, "decor_front", front_layer(), false);
    write_layer(x, 5, "blocked_hidden", hidden_layer(), true, false);
    int id = 1;
    x << "  <objectgroup id=\"6\" name=\"portals\">\n";
    struct Portal {
        int x, y, w, h;
        const char* radius;
    };
    const Portal portals[] = {{160, 824, 64, 64, "0.25"}, {3616, 824, 64, 64, "0.3"}, {2080, 560, 0, 0, "0.2"}};
    for (const Portal& p : portals) {
        x << "   <object id=\"" << id++ << "\" name=\"portal\" x=\"" << p.x << "\" y=\"" << p.y << "\"";
        if (p.w > 0) {
            x << " width=\"" << p.w << "\" height=\"" << p.h << "\">\n";
        } else {
            x << ">\n";
        }
        x << "    <properties>\n     <property name=\"radius\" type=\"float\" value=\"" << p.radius
          << "\"/>\n    </properties>\n";
        if (p.w == 0) {
            x << "    <point/>\n";
        }
        x << "   </object>\n";
    }
    x << "  </objectgroup>\n";
    x << "  <objectgroup id=\"7\" name=\"spawns\">\n";
    x << "   <object id=\"" << id++ << "\" name=\"player_spawn\" x=\"1200\" y=\"895\">\n    <point/>\n   </object>\n";
    for (const Spawn& s : SPAWNS) {
        // The point is the top-left corner of the enemy's 32 by 32 box standing on the ground.
        const int px = s.col * TILE;
        const int py = surface_row(s.col) * TILE - 32;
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
    x << " <image source=\"terrain.png\" width=\"" << TERRAIN_COLUMNS * TILE << "\" height=\""
      << (TERRAIN_TILES / TERRAIN_COLUMNS) * TILE << "\"/>\n</tileset>\n";
    return x.str();
}

Canvas backdrop() {
    Canvas c(1920, 1080);
    paint_landscape(c, day_scene());
    return c;
}

// A picture of the whole map as the client draws it (backdrop stretched over it), for the contact sheet.
Canvas preview(const Canvas& terrain_png, const Canvas& decor_png) {
    Canvas c(MAP_W * TILE, MAP_H * TILE);
    const Canvas sky = backdrop().scaled_nearest(MAP_W * TILE, MAP_H * TILE);
    c.paste(sky, 0, 0);
    const Grid layers[] = {background_layer(), ground_layer(), platform_layer(), front_layer()};
    for (const Grid& g : layers) {
        for (int row = 0; row < MAP_H; ++row) {
            for (int col = 0; col < MAP_W; ++col) {
                const std::uint32_t raw = g[static_cast<std::size_t>(row) * MAP_W + col];
                const std::uint32_t gid = raw & 0x0fffffffu;
                if (gid == 0) {
                    continue;
                }
                const bool is_terrain = gid < static_cast<std::uint32_t>(DECOR_FIRST);
                const int local = static_cast<int>(gid) - (is_terrain ? TERRAIN_FIRST : DECOR_FIRST);
                const int columns = is_terrain ? TERRAIN_COLUMNS : DECOR_COLUMNS;
                const Canvas& src = is_terrain ? terrain_png : decor_png;
                const Canvas tile = src.crop((local % columns) * TILE, (local / columns) * TILE, TILE, TILE);
                c.draw(tile, col * TILE, row * TILE, (raw & FLIP_H) != 0);
            }
        }
    }
    // The player's box at its spawn point.
    c.frame_rect(1200, 895, 128, 128, pal::CRIMSON_LIGHT, 2);
    return c;
}

// The people who stand near the start of the vale; the general merchant is within reach of it.
std::vector<NpcSpot> vale_npcs() {
    const int ground = surface_row(30) * TILE;
    return {{1, "Mira", "merchant", "merchant", 1000, ground},
            {2, "Brannoc", "merchant", "armourer", 1560, ground},
            {3, "Old Tobin", "guide", "guide", 820, ground}};
}

}  // namespace

void generate_maps(AssetWriter& out) {
    const Canvas terrain_png = paint_terrain_tileset();
    const Canvas decor_png = paint_decor_tileset();
    out.png("maps/sydney_a/terrain.png", terrain_png);
    out.png("maps/sydney_a/decor.png", decor_png);
    out.text("maps/sydney_a/terrain.tsx", tsx_text());
    out.text("maps/sydney_a.tmx", with_npc_layer(tmx_text(), vale_npcs()));
    out.png("maps/sydney_a/sydney_a.png", backdrop(), true);
    out.remember("maps/sydney_a.tmx (preview)", preview(terrain_png, decor_png));
}

}  // namespace vd::gen
