#include <algorithm>

#include "map_plan.h"
#include "tile_art.h"

namespace vd::gen {

int MapPlan::surface_row(int col) const {
    for (const GroundStep& step : ground) {
        if (col <= step.last_col) {
            return step.row;
        }
    }
    return ground.empty() ? height : ground.back().row;
}

int MapPlan::top_row(int col) const {
    int top = surface_row(col);
    for (const RuinPlan& r : ruins) {
        if (col >= r.col && col < r.col + r.width) {
            top = std::min(top, r.top);
        }
    }
    return top;
}

int MapPlan::standing_y(int col) const { return surface_row(col) * TILE - 129; }

namespace {

constexpr long long SYDNEY = 100001;
constexpr long long TOWN = 100002;
constexpr long long RUINS = 100003;

PropPlan decor_at(int col, int row, int local, bool flip = false) {
    return PropPlan{col, row, static_cast<std::uint32_t>(local), false, flip};
}

PropPlan terrain_at(int col, int row, int local) { return PropPlan{col, row, static_cast<std::uint32_t>(local), true, false}; }

void pillar(MapPlan& p, int col, int height = 4) {
    const int ground = p.surface_row(col);
    for (int ty = 4 - height; ty < 4; ++ty) {
        p.props.push_back(decor_at(col, ground - 4 + ty, D_PILLAR + ty * DECOR_COLUMNS));
    }
}

void bush(MapPlan& p, int col) {
    p.props.push_back(decor_at(col, p.surface_row(col) - 1, D_BUSH_LEFT));
    p.props.push_back(decor_at(col + 1, p.surface_row(col) - 1, D_BUSH_RIGHT));
}

void lantern(MapPlan& p, int col) {
    p.props.push_back(decor_at(col, p.surface_row(col) - 1, D_LANTERN_POST));
    p.props.push_back(decor_at(col, p.surface_row(col) - 2, D_LANTERN_TOP));
}

void on_ground(MapPlan& p, int col, int local, bool flip = false) {
    p.props.push_back(decor_at(col, p.surface_row(col) - 1, local, flip));
}

// A cottage of stone blocks under a plank roof, standing on the ground at `col` (picture only).
void cottage(MapPlan& p, int col, int width, int storeys) {
    const int ground = p.surface_row(col);
    const int top = ground - storeys;
    for (int row = top; row < ground; ++row) {
        for (int c = col; c < col + width; ++c) {
            const bool door = row >= ground - 2 && c == col + width / 2;
            const bool window = row == top + 1 && (c == col + 1 || c == col + width - 2) && storeys > 2;
            if (door || window) {
                p.props.push_back(terrain_at(c, row, T_DEEP_B));
            } else {
                p.props.push_back(terrain_at(c, row, row == top ? T_STONE_BLOCK_TOP : T_STONE_BLOCK));
            }
        }
    }
    for (int c = col - 1; c <= col + width; ++c) {
        const int tile = c == col - 1 ? T_WOOD_LEFT : (c == col + width ? T_WOOD_RIGHT : T_WOOD_MID);
        p.props.push_back(terrain_at(c, top - 1, tile));
    }
    for (int c = col + 1; c < col + width - 1; ++c) {
        p.props.push_back(terrain_at(c, top - 2, c == col + 1 ? T_WOOD_LEFT : (c == col + width - 2 ? T_WOOD_RIGHT : T_WOOD_MID)));
    }
}

// One of the town's people, standing on the ground under the middle of its 96 px box at x.
NpcSpot person(const MapPlan& p, int npc_id, const char* name, const char* kind, const char* look, int x) {
    return NpcSpot{npc_id, name, kind, look, x, p.surface_row((x + 48) / TILE) * TILE};
}

MapPlan sydney_vale() {
    MapPlan p;
    p.id = SYDNEY;
    p.base = "sydney_a";
    p.title = "Sydney Vale";
    p.ground = {{1, 12}, {14, 30}, {16, 31}, {55, 32}, {57, 31}, {59, 30}, {74, 29},
                {76, 30}, {78, 31}, {100, 32}, {103, 31}, {119, 30}};
    // Where a player can be put back after a fall (x from 1110 on) the platforms float high (row 22 or
    // above): a fall from y 750 passes beside them instead of landing inside one.
    p.platforms = {{24, 28, 5, false}, {30, 25, 4, true}, {53, 22, 4, true},
                   {64, 21, 5, false}, {84, 22, 5, true}, {100, 22, 5, true}};
    p.ruins = {{46, 30, 5}, {92, 30, 4}, {94, 29, 2}};
    p.trees = {5, 19, 40, 62, 81, 96, 110};
    p.crates = {terrain_at(70, 28, T_CRATE), terrain_at(71, 28, T_CRATE)};
    for (int col : {11, 58, 88}) {
        pillar(p, col);
    }
    for (int col : {27, 44, 67, 103}) {
        bush(p, col);
    }
    for (int col : {34, 78, 115}) {
        lantern(p, col);
    }
    for (int col = 52; col < 55; ++col) {
        on_ground(p, col, D_FENCE);
    }
    on_ground(p, 36, D_SIGN);
    p.props.push_back(decor_at(73, 28, D_BARREL));
    on_ground(p, 90, D_STUMP);
    on_ground(p, 9, D_CRYSTAL);
    on_ground(p, 113, D_CRYSTAL, true);
    // Vines hanging under two platforms.
    p.props.push_back(decor_at(54, 23, D_VINE_TOP));
    p.props.push_back(decor_at(86, 23, D_VINE_TOP));
    p.spawns = {{"wolf", 22, 2},     {"slime", 45, 3},    {"slime", 52, 2},    {"goblin", 63, 2},
                {"goblin", 72, 2},   {"skeleton", 83, 2}, {"skeleton", 98, 2}, {"ogre_warlord", 110, 1}};
    // West to the town, east to the ruins, and from the high platform back to the town's square.
    p.portals = {{160, 824, 64, 64, "0.25", TOWN, 2180, 895},
                 {3616, 824, 64, 64, "0.3", RUINS, 300, 831},
                 {2080, 560, 0, 0, "0.2", TOWN, 500, 895}};
    p.hidden_barrier = true;
    p.backdrop = day_scene();
    return p;
}

MapPlan town() {
    MapPlan p;
    p.id = TOWN;
    p.base = "emberfold";
    p.title = "Emberfold";
    p.width = 80;
    p.ground = {{1, 12}, {24, 32}, {26, 31}, {50, 30}, {52, 31}, {79, 32}};
    p.trees = {4, 56, 74};
    cottage(p, 8, 6, 4);
    cottage(p, 28, 5, 3);
    cottage(p, 45, 5, 4);
    cottage(p, 60, 7, 4);
    for (int col : {7, 27, 38, 52, 68}) {
        lantern(p, col);
    }
    for (int col : {16, 55, 71}) {
        bush(p, col);
    }
    for (int col = 18; col < 21; ++col) {
        on_ground(p, col, D_FENCE);
    }
    for (int col = 69; col < 71; ++col) {
        on_ground(p, col, D_FENCE);
    }
    on_ground(p, 36, D_SIGN);
    on_ground(p, 35, D_BARREL);
    on_ground(p, 41, D_BARREL, true);
    on_ground(p, 42, D_STUMP);
    on_ground(p, 22, D_CRYSTAL);
    // Back to Sydney Vale: the road east, and the stone by the well to its high platform.
    p.portals = {{2368, 888, 64, 64, "0.25", SYDNEY, 300, 831},
                 {700, 930, 0, 0, "0.2", SYDNEY, 2016, 799}};
    p.spawn_x = 1200;
    p.spawn_y = p.standing_y(1200 / TILE);
    // Each before a house of its own on level ground, apart enough for the plates: the armourer at the
    // west end, the general merchant in reach of the spawn (where a fall brings players back), the
    // guide in reach of the arrival from Sydney Vale's road.
    p.npcs = {person(p, 1, "Mira", "merchant", "merchant", 1480), person(p, 2, "Brannoc", "merchant", "armourer", 300),
              person(p, 3, "Old Tobin", "guide", "guide", 1960)};
    p.front_seed = 977;
    p.backdrop = dusk_scene();
    return p;
}

MapPlan ruins() {
    MapPlan p;
    p.id = RUINS;
    p.base = "greywatch";
    p.title = "Greywatch Ruins";
    p.ground = {{1, 12},  {14, 30}, {18, 31}, {26, 32}, {30, 31}, {38, 30}, {44, 31}, {52, 32},
                {56, 31}, {64, 30}, {68, 29}, {80, 30}, {84, 31}, {100, 32}, {104, 31}, {119, 30}};
    p.platforms = {{34, 25, 4, false}, {58, 24, 5, false}, {74, 23, 4, true}, {95, 25, 4, false}};
    p.ruins = {{22, 30, 2}, {47, 30, 3}, {90, 31, 3}, {112, 29, 2}};
    p.trees = {8, 61, 107};
    for (int col : {16, 25, 33, 42, 51, 66, 78, 87, 98, 116}) {
        pillar(p, col, 2 + col % 3);
    }
    for (int col : {29, 72, 101}) {
        lantern(p, col);
    }
    on_ground(p, 12, D_CRYSTAL);
    on_ground(p, 55, D_CRYSTAL, true);
    on_ground(p, 83, D_STUMP);
    on_ground(p, 93, D_CRYSTAL);
    p.props.push_back(decor_at(60, 25, D_VINE_TOP));
    p.props.push_back(decor_at(96, 26, D_VINE_TOP));
    p.spawns = {{"skeleton", 30, 2}, {"wolf", 40, 2}, {"goblin", 55, 3}, {"skeleton", 70, 3},
                {"wolf", 86, 2},     {"skeleton", 97, 2}, {"ogre_warlord", 108, 1}};
    // Back west to Sydney Vale, beside its eastern portal.
    p.portals = {{160, 824, 64, 64, "0.25", SYDNEY, 3400, 831}};
    p.spawn_x = 420;
    p.spawn_y = p.standing_y(420 / TILE);
    p.front_seed = 6151;
    p.backdrop = night_scene();
    p.look = TileLook::ruin;
    return p;
}

}  // namespace

std::vector<MapPlan> world_maps() { return {sydney_vale(), town(), ruins()}; }

}  // namespace vd::gen
