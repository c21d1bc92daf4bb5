// Tile pictures of the map's two tilesets.
#pragma once

#include "canvas.h"

namespace vd::gen {

constexpr int TILE = 32;

// Terrain tileset: 8 columns by 4 rows. Local ids:
enum TerrainTile {
    T_GRASS_A = 0, T_GRASS_B, T_GRASS_C, T_GRASS_LEFT, T_GRASS_RIGHT, T_DIRT_A, T_DIRT_B, T_DIRT_STONES,
    T_DEEP_A, T_DEEP_B, T_BEDROCK, T_DIRT_LEFT, T_DIRT_RIGHT, T_STONE_BLOCK, T_STONE_BLOCK_TOP, T_ROOTS,
    T_PLAT_LEFT, T_PLAT_MID, T_PLAT_RIGHT, T_WOOD_LEFT, T_WOOD_MID, T_WOOD_RIGHT, T_PLAT_SINGLE, T_CRATE,
    T_BARRIER, T_COUNT_USED
};
constexpr int TERRAIN_COLUMNS = 8;
constexpr int TERRAIN_TILES = 32;

// Decor tileset: 8 columns by 8 rows. Local ids:
enum DecorTile {
    D_TUFT_A = 0, D_TUFT_B, D_FLOWERS_RED, D_FLOWERS_BLUE, D_MUSHROOM, D_ROCK, D_BUSH_LEFT, D_BUSH_RIGHT,
    D_FENCE, D_SIGN, D_LANTERN_POST, D_LANTERN_TOP, D_BARREL, D_FERN, D_STUMP, D_CRYSTAL,
    // Tree: 3 wide by 5 tall starting at row 2 column 0 (ids 16..18, 24..26, 32..34, 40..42, 48..50).
    D_TREE = 16,
    // Ruined pillar: 1 wide by 4 tall at column 4, rows 2..5 (ids 20, 28, 36, 44).
    D_PILLAR = 20,
    // Hanging vines: column 5 rows 2..3.
    D_VINE_TOP = 21, D_VINE_END = 29,
};
constexpr int DECOR_COLUMNS = 8;
constexpr int DECOR_TILES = 64;

Canvas paint_terrain_tileset();
Canvas paint_decor_tileset();

}  // namespace vd::gen
