// What one generated map is made of: its ground line, platforms, ruins, scenery, portals, spawns,
// backdrop and the colouring of its tiles. map_builder turns a plan into the TMX file and its pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "npc_layer.h"
#include "scenery.h"

namespace vd::gen {

// The columns up to `last_col` (after the step before) have their first solid ground row at `row`.
struct GroundStep {
    int last_col;
    int row;
};

struct PlatformPlan {
    int col, row, length;
    bool wood;
};

// Stone rising from the ground: solid from its top row down to the ground.
struct RuinPlan {
    int col, top, width;
};

// One decor or terrain cell of the picture layers (not solid).
struct PropPlan {
    int col, row;
    std::uint32_t local;  // tile id in its tileset
    bool terrain = false; // from the terrain tileset rather than the decor one
    bool flip = false;
};

struct SpawnPlan {
    const char* enemy;
    int col;
    int count;
};

// A portal's object: its box (a point when w is 0), its drawn size and where it leads: the map and
// the arrival position (the player's top-left, standing on the ground beside the partner portal).
struct PortalPlan {
    int x, y, w, h;
    const char* radius;
    long long target_map;
    int target_x, target_y;
};

// How the shared tile pictures are coloured for a map.
enum class TileLook { meadow, ruin };

struct MapPlan {
    long long id = 0;
    std::string base;   // file name without ".tmx"; also the folder of its pictures
    std::string title;  // shown on arrival
    int width = 120;
    int height = 45;
    std::vector<GroundStep> ground;
    std::vector<PlatformPlan> platforms;
    std::vector<RuinPlan> ruins;
    std::vector<int> trees;     // left column of each 3-wide tree
    std::vector<PropPlan> crates;  // solid cells on the ground layer
    std::vector<PropPlan> props;
    std::vector<SpawnPlan> spawns;
    std::vector<PortalPlan> portals;
    std::vector<NpcSpot> npcs;  // the people who live here (the "npcs" layer; none: no layer)
    int spawn_x = 1200;
    int spawn_y = 895;
    std::uint32_t front_seed = 4242;  // the scatter of grass tufts and flowers
    bool hidden_barrier = false;      // a hidden solid layer (neither drawn nor solid for players)
    SceneStyle backdrop;
    TileLook look = TileLook::meadow;

    // First solid ground row of a column.
    int surface_row(int col) const;
    // The highest solid row of a column, ruins included.
    int top_row(int col) const;
    // y of a player standing on the ground of column `col` (its 128-pixel box's top, the row above the
    // ground row's first pixel row being the last one of the box).
    int standing_y(int col) const;
};

// Sydney Vale (100001), the town (100002) and the ruins (100003).
std::vector<MapPlan> world_maps();

}  // namespace vd::gen
