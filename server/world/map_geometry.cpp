/*
 * Turns a TMX map, or a flat ground with no file, into a grid of solid cells stored row by row,
 * plus enemy and player spawn points, portals, and walkable surfaces. The surfaces are derived
 * from the grid once it is filled. Point queries convert pixels to cells, and nothing outside the
 * grid is solid. player_landing_y replays the client's fall through a GroundRule, while
 * surface_below and ground_at choose among surfaces when placing enemies.
 */
#include "server/world/map_geometry.h"

#include "common/tmx_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vd {

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

MapGeometry MapGeometry::load(const std::string& tmx_path) { return from_tmx(TmxMap::load(tmx_path)); }

MapGeometry MapGeometry::from_tmx(const TmxMap& map) {
    MapGeometry g;
    g.width_ = std::max(0, map.width);
    g.height_ = std::max(0, map.height);
    // A zero or negative tile size falls back to 32 pixels, so the pixel-to-cell divisions below
    // never divide by zero.
    g.tile_w_ = map.tilewidth > 0 ? map.tilewidth : 32;
    g.tile_h_ = map.tileheight > 0 ? map.tileheight : 32;
    g.solid_.assign(static_cast<std::size_t>(g.width_) * static_cast<std::size_t>(g.height_), 0);
    // Visible tile layers marked "collision" are solid wherever they hold a tile.
    for (const TmxLayer* layer : map.visible_tile_layers()) {
        if (!layer->properties.flag("collision").value_or(false)) continue;
        // A layer larger than the map is cut to the map's size, and a smaller layer marks only the
        // part it covers.
        for (int row = 0; row < std::min(layer->height, g.height_); ++row)
            for (int col = 0; col < std::min(layer->width, g.width_); ++col)
                if (layer->gid_at(col, row) != 0)
                    g.solid_[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.width_) + static_cast<std::size_t>(col)] = 1;
    }
    for (const TmxObject* obj : map.all_objects()) {
        const std::string name = lower(obj->name);
        if (name == "enemy_spawn") {
            auto kind = obj->properties.get_string("enemy");
            if (!kind || kind->empty()) continue;
            // The spawn point is the object's centre. count defaults to 1 and is clamped to 1..50.
            // Objects with no "enemy" kind were skipped above.
            g.enemy_spawns_.push_back({*kind, obj->x + obj->width / 2, obj->y + obj->height / 2,
                                       static_cast<int>(std::clamp<long long>(obj->properties.integer_or("count", 1), 1, 50))});
        } else if (name == "player_spawn") {
            // Uses the object's top-left corner, not its centre. If several player_spawn objects
            // exist, the last one read wins.
            g.player_spawn_ = std::make_pair(obj->x, obj->y);
        }
    }
    g.portals_ = PortalLink::read(map);
    // This must run after the grid is filled, because surfaces are read from solid_.
    g._find_surfaces();
    return g;
}

MapGeometry MapGeometry::flat(int width_tiles, int height_tiles, int tile, int ground_row) {
    MapGeometry g;
    g.width_ = width_tiles;
    g.height_ = height_tiles;
    g.tile_w_ = g.tile_h_ = tile;
    g.solid_.assign(static_cast<std::size_t>(width_tiles) * static_cast<std::size_t>(height_tiles), 0);
    for (int row = ground_row; row < height_tiles; ++row)
        for (int col = 0; col < width_tiles; ++col)
            g.solid_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_tiles) + static_cast<std::size_t>(col)] = 1;
    g._find_surfaces();
    return g;
}

bool MapGeometry::solid_cell(long long column, long long row) const {
    // Cells outside the grid count as open.
    if (column < 0 || row < 0 || column >= width_ || row >= height_) return false;
    return solid_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column)] != 0;
}

bool MapGeometry::solid_at(double px, double py) const {
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    // floor rather than truncation sends -1 px to column -1, which is outside the grid, instead of
    // column 0.
    const double col = std::floor(px / tile_w_);
    const double row = std::floor(py / tile_h_);
    if (col < 0 || row < 0 || col >= width_ || row >= height_) return false;
    return solid_cell(static_cast<long long>(col), static_cast<long long>(row));
}

bool MapGeometry::player_collides(double px, double py) const {
    // The last pixel of the box is included. A box at (0,0) tests (0,0), (127,0), (0,127) and
    // (127,127).
    const double r = px + PLAYER_SIZE - 1;
    const double b = py + PLAYER_SIZE - 1;
    return solid_at(px, py) || solid_at(r, py) || solid_at(px, b) || solid_at(r, b);
}

GroundRule MapGeometry::ground_rule() const {
    return GroundRule(tile_w_, tile_h_, [this](long long column, long long row) { return solid_cell(column, row); });
}

std::optional<double> MapGeometry::player_landing_y(double x, double y, double gravity) const {
    // The client's fall: gravity each frame, capped, until the point below the feet reaches ground.
    const GroundRule rule = ground_rule();
    if (rule.stands(x, y, PLAYER_SIZE, PLAYER_SIZE)) return y;
    double dy = 0;
    const double limit = pixel_height() + FALL_OUT_MARGIN;
    // With gravity 0.7, the speed goes 0.7, 1.4, 2.1 and so on, and is held at 12 from the 18th
    // frame. The fall gives up once y passes the map's bottom plus the margin, or after 100000
    // frames.
    for (int frame = 0; frame < 100000 && y <= limit; ++frame) {
        dy = std::min(dy + gravity, MAX_FALL_SPEED);
        const double new_y = y + dy;
        if (auto rest = rule.landing_y(x, y, new_y, PLAYER_SIZE, PLAYER_SIZE)) return rest;
        y = new_y;
    }
    return std::nullopt;
}

void MapGeometry::_find_surfaces() {
    surfaces_.clear();
    // Enemies stand on a surface: their box ends where the solid row begins, and their art, drawn
    // with its bottom on the box's, ends there too.
    for (int row = 0; row < height_; ++row) {
        int col = 0;
        while (col < width_) {
            // A cell is standable when it is solid and the cell above it is open. Row 0 looks at
            // row -1, which is outside the grid and therefore open.
            auto standable = [&](int c) { return solid_cell(c, row) && !solid_cell(c, row - 1); };
            if (!standable(col)) {
                ++col;
                continue;
            }
            const int start = col;
            while (col < width_ && standable(col)) ++col;
            // col is already past the one-cell run, so the scan simply carries on.
            if (col - start < 2) continue;  // too narrow to walk on
            Surface s;
            s.row = row;
            s.left = double(start) * tile_w_;
            // right is the edge just past the run. Columns 3..5 with 32-pixel tiles give left 96
            // and right 192.
            s.right = double(col) * tile_w_;
            s.ground_y = double(row) * tile_h_;
            s.enemy_feet = s.ground_y;
            surfaces_.push_back(s);
        }
    }
}

const Surface* MapGeometry::surface_below(double x, double y) const {
    const Surface* best = nullptr;
    for (const Surface& s : surfaces_) {
        // Keeps surfaces at or below y whose half-open range [left, right) holds x. The smallest
        // ground_y among them is the nearest.
        if (x < s.left || x >= s.right || s.ground_y < y) continue;
        if (!best || s.ground_y < best->ground_y) best = &s;
    }
    return best;
}

const Surface* MapGeometry::ground_at(double x) const {
    const Surface* best = nullptr;
    for (const Surface& s : surfaces_) {
        if (x < s.left || x >= s.right) continue;
        if (!best || s.ground_y > best->ground_y) best = &s;
    }
    if (best) return best;
    // This falls back to the widest surface. The result is null only when the map has no surfaces.
    for (const Surface& s : surfaces_)
        if (!best || s.width() > best->width()) best = &s;
    return best;
}

}  // namespace vd
