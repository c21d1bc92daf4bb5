#pragma once
// What the server needs of a map: its size, the solid cells of its collision layers, the surfaces
// enemies walk on, and the spawn points it marks.
#include "common/ground_rule.h"
#include "common/portal_link.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class TmxMap;

// A stretch of solid cells with open space above: enemies walk along it without falling off.
struct Surface {
    int row = 0;             // tile row of the solid cells
    double left = 0;         // pixels: the first column's left edge
    double right = 0;        // pixels: the last column's right edge
    double ground_y = 0;     // pixels: the top edge of the solid row
    double enemy_feet = 0;   // where an enemy's box has its bottom edge when it stands on this surface
    double width() const { return right - left; }
};

struct EnemySpawnPoint {
    std::string kind;
    double x = 0;
    double y = 0;
    int count = 1;
};

class MapGeometry {
public:
    static constexpr int PLAYER_SIZE = 128;  // the player's collision box
    static constexpr int ENEMY_SIZE = 32;    // an enemy's collision box
    static constexpr double FALL_OUT_MARGIN = 100;
    static constexpr double MAX_FALL_SPEED = 12;

    // Reads a TMX file (throws on failure).
    static MapGeometry load(const std::string& tmx_path);
    static MapGeometry from_tmx(const TmxMap& map);
    // A map without a file: solid ground from `ground_row` down, nothing else.
    static MapGeometry flat(int width_tiles = 120, int height_tiles = 45, int tile = 32, int ground_row = 32);

    int width_tiles() const { return width_; }
    int height_tiles() const { return height_; }
    int tile_width() const { return tile_w_; }
    int tile_height() const { return tile_h_; }
    double pixel_width() const { return double(width_) * tile_w_; }
    double pixel_height() const { return double(height_) * tile_h_; }

    bool solid_cell(long long column, long long row) const;
    bool solid_at(double px, double py) const;
    // The player's collision test: the four corners of the 128-pixel box at (px, py).
    bool player_collides(double px, double py) const;
    // Landing, standing and ceilings on this map's solid cells, as the client moves its player.
    GroundRule ground_rule() const;
    // Where a player let fall from (x, y) comes to rest under the client's landing rule (y itself when
    // it already stands); nothing when it falls out of the map.
    std::optional<double> player_landing_y(double x, double y, double gravity = 0.7) const;

    const std::vector<Surface>& surfaces() const { return surfaces_; }
    // The surface under (x, y): the nearest one at or below y whose stretch holds x (nothing if none).
    const Surface* surface_below(double x, double y) const;
    // The lowest surface whose stretch holds x, or the widest surface when none does.
    const Surface* ground_at(double x) const;

    const std::vector<EnemySpawnPoint>& enemy_spawns() const { return enemy_spawns_; }
    std::optional<std::pair<double, double>> player_spawn() const { return player_spawn_; }
    // The map's portals, those that lead somewhere and the painted ones.
    const std::vector<PortalLink>& portals() const { return portals_; }

private:
    void _find_surfaces();

    int width_ = 0;
    int height_ = 0;
    int tile_w_ = 32;
    int tile_h_ = 32;
    std::vector<std::uint8_t> solid_;  // width * height, row by row
    std::vector<Surface> surfaces_;
    std::vector<EnemySpawnPoint> enemy_spawns_;
    std::optional<std::pair<double, double>> player_spawn_;
    std::vector<PortalLink> portals_;
};

}  // namespace vd
