#pragma once
// Where a figure meets the tiles under and over it: landing from a fall, standing on ground, and a
// head against a ceiling. The client moves its player by it and the server works out resting places
// by it, so both agree on where a figure stands. No SDL here.
//
// A figure whose box has its top-left corner at (x, y) and is h pixels tall rests with the point just
// below its box (y + h) on the last pixel row above the top of the tile row it stands on: the player
// of 128 pixels at y 895 stands on the tile row that starts at 1024. Only the tiles under the box's
// own columns (x .. x + w - 1) count.
#include <functional>
#include <optional>

namespace vd {

class GroundRule {
public:
    // True when the cell at (column, row) stops a figure. Cells outside the map are open.
    using SolidCell = std::function<bool(long long column, long long row)>;

    GroundRule(int tile_width, int tile_height, SolidCell solid);

    // The y of a box `box_height` tall resting on tile row `row`.
    double rest_y(long long row, int box_height) const;
    // Where a box falling from old_y to new_y comes to rest: on the first tile row, from the one under
    // its rest point at old_y down to the one under its rest point at new_y, that holds a solid cell
    // under its columns. Nothing when it falls on.
    std::optional<double> landing_y(double x, double old_y, double new_y, int box_width, int box_height) const;
    // True when a solid cell lies under the box's columns on the row right below its rest point.
    bool stands(double x, double y, int box_width, int box_height) const;
    // True when a solid cell meets the box's columns on the row of its top edge at y.
    bool head_blocked(double x, double y, int box_width) const;

private:
    // The tile row that holds the pixel row py; nothing for values far outside any map.
    std::optional<long long> _row_of(double py) const;
    bool _solid_under(double x, int box_width, long long row) const;

    int tile_width_;
    int tile_height_;
    SolidCell solid_;
};

}  // namespace vd
