// The map: parses, scrolls, has visible collision ground under the spawn and under every put-back point,
// platforms, a hidden layer, both kinds of tileset, zlib-compressed base64 data and portals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#include "asset_tree.h"
#include "common/npc_placement.h"
#include "common/portal_link.h"
#include "common/tmx_map.h"
#include "core/map_names.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

namespace {

vd::TmxMap load_map() { return vd::TmxMap::load((vd::test::asset_root() / "maps/sydney_a.tmx").string()); }

std::vector<const vd::TmxLayer*> collision_layers(const vd::TmxMap& map) {
    std::vector<const vd::TmxLayer*> out;
    for (const vd::TmxLayer* l : map.visible_tile_layers()) {
        if (l->properties.get_bool("collision").value_or(false)) {
            out.push_back(l);
        }
    }
    return out;
}

bool solid(const vd::TmxMap& map, double px, double py) {
    const int col = static_cast<int>(std::floor(px / map.tilewidth));
    const int row = static_cast<int>(std::floor(py / map.tileheight));
    for (const vd::TmxLayer* l : collision_layers(map)) {
        if (col >= 0 && row >= 0 && col < l->width && row < l->height && l->gid_at(col, row) != 0) {
            return true;
        }
    }
    return false;
}

// The player's collision test: the four corners of the 128 by 128 box.
bool box_collides(const vd::TmxMap& map, double x, double y) {
    return solid(map, x, y) || solid(map, x + 127, y) || solid(map, x, y + 127) || solid(map, x + 127, y + 127);
}

// Falls from (x, y) by the player's rules (gravity 0.6, capped at 12, landing probes below the box);
// returns the landed y, or nothing when the player falls out of the map.
std::optional<double> fall(const vd::TmxMap& map, double x, double y) {
    double dy = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        dy = std::min(dy + 0.6, 12.0);
        const double ny = y + dy;
        if (box_collides(map, x, ny + 128) || box_collides(map, x + 127, ny + 128)) {
            return std::floor((ny + 128) / map.tileheight) * map.tileheight - 128 + (map.tileheight - 1);
        }
        y = ny;
        if (y > map.pixel_height() + 100) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

TEST(Map, IsAnOrthogonalMapLargerThanTheView) {
    const vd::TmxMap map = load_map();
    EXPECT_EQ(map.orientation, "orthogonal");
    EXPECT_EQ(map.tilewidth, 32);
    EXPECT_EQ(map.tileheight, 32);
    EXPECT_GT(map.pixel_width(), 1920);
    EXPECT_GT(map.pixel_height(), 1080);
}

TEST(Map, LayersTilesetsAndEncoding) {
    const vd::TmxMap map = load_map();
    EXPECT_FALSE(collision_layers(map).empty());
    int hidden = 0;
    int decorative = 0;
    for (const vd::TmxLayer& l : map.layers) {
        if (!l.is_tile_layer()) {
            continue;
        }
        hidden += l.visible ? 0 : 1;
        decorative += l.visible && !l.properties.get_bool("collision").value_or(false) ? 1 : 0;
        ASSERT_EQ(static_cast<int>(l.cells.size()), l.width * l.height) << l.name;
    }
    EXPECT_GE(hidden, 1);
    EXPECT_GE(decorative, 2) << "decor drawn under and over the ground";
    // Decor both before the first collision layer (drawn under) and after the last one (drawn over).
    const auto visible = map.visible_tile_layers();
    EXPECT_FALSE(visible.front()->properties.get_bool("collision").value_or(false));
    EXPECT_FALSE(visible.back()->properties.get_bool("collision").value_or(false));
    int external = 0;
    int embedded = 0;
    for (const vd::TmxTileset& t : map.tilesets) {
        (t.source_file.empty() ? embedded : external) += 1;
    }
    EXPECT_GE(external, 1);
    EXPECT_GE(embedded, 1);
    // Every tile drawn has a picture.
    for (std::uint32_t raw : map.used_tiles()) {
        const auto src = map.tile_source(raw);
        ASSERT_TRUE(src) << raw;
        EXPECT_TRUE(std::filesystem::is_regular_file(src->image_path)) << src->image_path;
    }
    std::ifstream in(vd::test::asset_root() / "maps/sydney_a.tmx");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("encoding=\"base64\" compression=\"zlib\""), std::string::npos);
}

TEST(Map, PortalsCarryARadius) {
    const vd::TmxMap map = load_map();
    int portals = 0;
    for (const vd::TmxObject* o : map.all_objects()) {
        std::string name = o->name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name != "portal") {
            continue;
        }
        ++portals;
        const auto radius = o->properties.get_number("radius");
        ASSERT_TRUE(radius);
        EXPECT_GT(*radius, 0.0);
        EXPECT_LT(*radius, 1.0);
        EXPECT_GE(o->x, 0);
        EXPECT_LT(o->x, map.pixel_width());
    }
    EXPECT_GE(portals, 2);
}

TEST(Map, TheSpawnStandsOnGround) {
    const vd::TmxMap map = load_map();
    // The box at (1200, 895) with its bottom row at 1022: free itself, with solid ground right below it.
    EXPECT_FALSE(box_collides(map, 1200, 895));
    for (double x = 1200; x <= 1327; x += 8) {
        EXPECT_TRUE(solid(map, x, 1023 + 1)) << x;
    }
    // Room to walk both ways from the spawn.
    for (double x = 1200 - 160; x <= 1200 + 96; x += 8) {
        EXPECT_FALSE(box_collides(map, x, 895)) << x;
    }
}

TEST(Map, EveryPutBackPointFallsOntoGround) {
    const vd::TmxMap map = load_map();
    for (double x = 1110; x <= map.pixel_width() - 128; x += 16) {
        EXPECT_FALSE(box_collides(map, x, 750)) << x;
        const auto landed = fall(map, x, 750);
        ASSERT_TRUE(landed) << "falls out of the map at x " << x;
        EXPECT_FALSE(box_collides(map, x, *landed)) << "lands inside the ground at x " << x;
    }
}

TEST(Map, HasPlatformsToJumpOnto) {
    const vd::TmxMap map = load_map();
    // A platform: solid cells with open air right above and below them, above the ground.
    int platform_cells = 0;
    for (int col = 0; col < map.width; ++col) {
        for (int row = 2; row + 2 < map.height; ++row) {
            const double x = col * 32 + 16;
            const double y = row * 32 + 16;
            if (solid(map, x, y) && !solid(map, x, y - 32) && !solid(map, x, y + 32) && !solid(map, x, y + 64)) {
                ++platform_cells;
            }
        }
    }
    EXPECT_GE(platform_cells, 12);
}

TEST(Map, BackdropIsAFullViewPicture) {
    const auto backdrop = vd::test::load_asset("maps/sydney_a/sydney_a.png");
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->w, 1920);
    EXPECT_EQ(backdrop->h, 1080);
}

// The people of the maps: unique ids across every map, all of them in the town (Sydney Vale keeps no
// "npcs" layer, so a client that knows only the vale sees it as before), each standing on level ground
// clear of solid tiles and portal discs, far enough from the next one for two name plates, its art
// drawn; a general merchant and an armourer (the server's data gives them stock) and a guide.
TEST(Map, ThePeopleStandInTheTownOnTheGroundWithArtAndTheServersDataKnowsThem) {
    constexpr long long TOWN = 100002;
    constexpr double PLATES_APART = 240;  // between the middles of two people: room for both plates
    std::ifstream data_file(std::string(VALDRENN_BUILD_DIR) + "/server/data/npcs.json");
    const nlohmann::json data = nlohmann::json::parse(data_file);
    std::set<long long> ids;
    std::set<std::string> kinds;
    int merchants_with_stock = 0;
    for (const auto& entry : std::filesystem::directory_iterator(vd::test::asset_root() / "maps")) {
        if (entry.path().extension() != ".tmx") continue;
        const vd::TmxMap map = vd::TmxMap::load(entry.path().string());
        const vd::NpcLayer layer = vd::NpcLayer::read(map);
        EXPECT_TRUE(layer.skipped.empty()) << entry.path();
        const bool town = vd::get_map_id_from_filename(entry.path().filename().string()) == TOWN;
        EXPECT_EQ(!layer.npcs.empty(), town) << entry.path() << ": the people live in the town only";
        bool has_layer = false;
        for (const vd::TmxLayer& l : map.layers) has_layer = has_layer || l.name == "npcs";
        EXPECT_EQ(has_layer, town) << entry.path();
        const std::vector<vd::PortalLink> portals = vd::PortalLink::read(map);
        for (const vd::NpcPlacement& npc : layer.npcs) {
            EXPECT_TRUE(ids.insert(npc.npc_id).second) << npc.name << " shares its npc_id";
            kinds.insert(npc.kind);
            // Feet on level ground: under each edge and the middle the row below the box is solid and
            // its bottom row free; nothing solid inside the box (no platform, no step).
            const double feet = npc.y + npc.height;
            for (const double x : {npc.x, npc.x + npc.width / 2, npc.x + npc.width - 1}) {
                EXPECT_TRUE(solid(map, x, feet + 1)) << npc.name << " at x " << x;
                for (double y = npc.y; y < feet; y += 16) EXPECT_FALSE(solid(map, x, y)) << npc.name << " at " << x << ", " << y;
            }
            for (const vd::PortalLink& portal : portals)
                EXPECT_FALSE(portal.touches_box(npc.x, npc.y, npc.width, npc.height)) << npc.name << " stands in a portal";
            for (const vd::NpcPlacement& other : layer.npcs) {
                if (&other == &npc) continue;
                EXPECT_GE(std::fabs((other.x + other.width / 2) - (npc.x + npc.width / 2)), PLATES_APART)
                    << npc.name << " and " << other.name;
            }
            for (const char* picture : {"idle.png", "portrait.png"})
                EXPECT_TRUE(std::filesystem::exists(vd::test::asset_root() / "images/npcs" / npc.look / picture))
                    << npc.name << ": " << picture;
            const auto said = data["npcs"].find(std::to_string(npc.npc_id));
            ASSERT_NE(said, data["npcs"].end()) << npc.name << " has no lines";
            EXPECT_FALSE((*said)["lines"].empty()) << npc.name;
            if (npc.kind == "merchant") merchants_with_stock += said->contains("stock") && !(*said)["stock"].empty();
        }
    }
    EXPECT_GE(merchants_with_stock, 2);
    EXPECT_TRUE(kinds.count("guide"));
    // Every NPC the server has lines for stands somewhere.
    for (const auto& [id, said] : data["npcs"].items()) EXPECT_TRUE(ids.count(std::stoll(id))) << "npc " << id << " stands nowhere";
}

// Every map of the table: its file, a backdrop of its own, its title, and who lives there (the town
// no enemies, the ruins the ogre boss), each tile used drawn from an image that exists.
TEST(Map, EveryMapOfTheTableHasItsOwnBackdropTitleAndEnemies) {
    struct Case {
        long long id;
        const char* title;
        bool enemies;
        bool boss;
    };
    const Case cases[] = {{100001, "Sydney Vale", true, true}, {100002, "Emberfold", false, false},
                          {100003, "Greywatch Ruins", true, true}};
    std::vector<std::uint32_t> backdrop_sums;
    for (const Case& c : cases) {
        const std::string file = vd::get_map_filename(c.id);
        ASSERT_EQ(vd::get_map_id_from_filename(file), c.id) << file;
        const vd::TmxMap map = vd::TmxMap::load((vd::test::asset_root() / "maps" / file).string());
        EXPECT_EQ(map.properties.string_or("title", ""), c.title) << file;
        EXPECT_GE(map.pixel_width(), 1920) << file;
        int spawns = 0;
        bool boss = false;
        for (const vd::TmxObject* o : map.all_objects()) {
            if (o->name != "enemy_spawn") continue;
            ++spawns;
            boss = boss || o->properties.string_or("enemy", "") == "ogre_warlord";
        }
        EXPECT_EQ(spawns > 0, c.enemies) << file;
        EXPECT_EQ(boss, c.boss) << file;
        for (std::uint32_t raw : map.used_tiles()) {
            const auto src = map.tile_source(raw);
            ASSERT_TRUE(src) << file << " " << raw;
            EXPECT_TRUE(std::filesystem::is_regular_file(src->image_path)) << src->image_path;
        }
        const std::string base = vd::map_base_name(file);
        const auto backdrop = vd::test::load_asset("maps/" + base + "/" + base + ".png");
        ASSERT_TRUE(backdrop) << base;
        EXPECT_EQ(backdrop->w, 1920);
        EXPECT_EQ(backdrop->h, 1080);
        std::uint32_t sum = 0;
        const auto* pixels = static_cast<const std::uint8_t*>(backdrop->pixels);
        for (int y = 0; y < backdrop->h; y += 7)
            for (int x = 0; x < backdrop->pitch; x += 13) sum = sum * 31 + pixels[y * backdrop->pitch + x];
        EXPECT_EQ(std::count(backdrop_sums.begin(), backdrop_sums.end(), sum), 0) << base << ": the backdrop of another map";
        backdrop_sums.push_back(sum);
    }
}
