#pragma once
// A portal of a map: an object named "portal" (any letter case) whose disc is drawn around the
// object's centre, with the radius property as a fraction (drawn radius 300 times it, 0.2 when
// absent). A portal with "target_map" leads there, to the arrival position "target_x", "target_y"
// (the player's top-left corner, standing on the ground beside the partner portal). Client and server
// read portals the same way, so both agree on what the player's box touches.
#include <optional>
#include <vector>

namespace vd {

class TmxMap;

struct PortalLink {
    static constexpr double DEFAULT_RADIUS = 0.2;
    static constexpr double MAX_RADIUS = 10.0;  // a disc of 3000 pixels: larger values are cut to this

    double x = 0.0;  // the disc's centre, map pixels
    double y = 0.0;
    double radius = DEFAULT_RADIUS;
    std::optional<long long> target_map;  // nothing: a painted disc that leads nowhere
    double target_x = 0.0;
    double target_y = 0.0;

    // The radius the disc is drawn with, in pixels.
    int drawn_radius() const;
    // True when the box (top-left corner x, y, size w by h) and the drawn disc share some area.
    bool touches_box(double box_x, double box_y, double box_w, double box_h) const;

    // Every portal of the map, in file order. A target with a missing or non-finite arrival
    // position is left out (the portal stays painted).
    static std::vector<PortalLink> read(const TmxMap& map);
};

}  // namespace vd
