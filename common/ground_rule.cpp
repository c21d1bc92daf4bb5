/*
 * Answers where a figure's box meets solid tiles by turning pixel rows into tile rows with _row_of
 * and testing the columns under the box through the SolidCell callback in _solid_under. landing_y,
 * stands and head_blocked each combine those two helpers, and rest_y turns a found row back into
 * the box's y. A position that is not finite or lies beyond FAR_AWAY gives no row, so the query
 * answers no.
 */
#include "common/ground_rule.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vd {

namespace {
// Positions beyond this are off every map; keeping to it keeps the conversions to integers defined.
constexpr double FAR_AWAY = 1e12;
// A fall crosses at most this many tile rows in one step (the largest real fall is 12 pixels).
constexpr long long MOST_ROWS_PER_STEP = 4096;
}  // namespace

GroundRule::GroundRule(int tile_width, int tile_height, SolidCell solid)
    : tile_width_(tile_width), tile_height_(tile_height), solid_(std::move(solid)) {}

double GroundRule::rest_y(long long row, int box_height) const {
    // With tiles 128 tall and a box 128 tall, row 8 gives 1024 - 1 - 128 = 895, so y + h = 1023 is
    // the last pixel row above the tile.
    return static_cast<double>(row) * tile_height_ - 1.0 - box_height;
}

std::optional<long long> GroundRule::_row_of(double py) const {
    if (tile_height_ <= 0 || !std::isfinite(py) || std::fabs(py) > FAR_AWAY) return std::nullopt;
    // floor keeps negative pixel rows in negative tile rows: py -1 gives row -1, where truncation
    // would give 0.
    return static_cast<long long>(std::floor(py / tile_height_));
}

bool GroundRule::_solid_under(double x, int box_width, long long row) const {
    if (tile_width_ <= 0 || !solid_ || !std::isfinite(x) || std::fabs(x) > FAR_AWAY || box_width <= 0) return false;
    const auto first = static_cast<long long>(std::floor(x / tile_width_));
    // The last pixel column is x + w - 1. With x 100, w 96 and tiles 64 wide, columns 1 to 3 are
    // tested.
    const auto last = static_cast<long long>(std::floor((x + box_width - 1) / tile_width_));
    for (long long column = first; column <= last; ++column)
        if (solid_(column, row)) return true;
    return false;
}

std::optional<double> GroundRule::landing_y(double x, double old_y, double new_y, int box_width,
                                            int box_height) const {
    // The pixel row just below the rest point. At y 895 with a box 128 tall, that is 1024, which
    // is tile row 8 for tiles 128 tall.
    const auto from = _row_of(old_y + box_height + 1);
    const auto to = _row_of(new_y + box_height + 1);
    // A box moving up, where the target row lies above the start row, never lands.
    if (!from || !to || *to < *from) return std::nullopt;
    const long long last = std::min(*to, *from + MOST_ROWS_PER_STEP);
    // Scanning runs downward from the nearest row, so the first solid row found is the highest one
    // crossed.
    for (long long row = *from; row <= last; ++row)
        if (_solid_under(x, box_width, row)) return rest_y(row, box_height);
    return std::nullopt;
}

bool GroundRule::stands(double x, double y, int box_width, int box_height) const {
    const auto row = _row_of(y + box_height + 1);
    return row && _solid_under(x, box_width, *row);
}

bool GroundRule::head_blocked(double x, double y, int box_width) const {
    const auto row = _row_of(y);
    return row && _solid_under(x, box_width, *row);
}

}  // namespace vd
