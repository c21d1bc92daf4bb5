/*
 * Collects a map's portals from each object named portal. For each one it works out the disc's
 * centre and a clamped radius, and keeps a target only when the map number and the arrival
 * position are all usable. touches_box tests a box against the disc as drawn, at 300 pixels per
 * unit of radius.
 */
#include "common/portal_link.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "common/tmx_map.h"

namespace vd {

namespace {

bool named_portal(const std::string& name) {
    static constexpr char PORTAL[] = "portal";
    if (name.size() != sizeof(PORTAL) - 1) return false;
    // The size check comes first, so both ranges have the same length. Each name letter is lowered
    // and compared against the lower-case literal.
    return std::equal(name.begin(), name.end(), PORTAL, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

}  // namespace

// The default 0.2 gives 60 pixels, and floor drops any fraction.
int PortalLink::drawn_radius() const { return static_cast<int>(std::floor(radius * 300.0)); }

bool PortalLink::touches_box(double box_x, double box_y, double box_w, double box_h) const {
    const double r = drawn_radius();
    if (r <= 0 || box_w <= 0 || box_h <= 0) return false;
    // Clamping the centre into the box gives the box's nearest point, at distance 0 when the
    // centre lies inside.
    const double nearest_x = std::clamp(x, box_x, box_x + box_w);
    const double nearest_y = std::clamp(y, box_y, box_y + box_h);
    const double dx = x - nearest_x;
    const double dy = y - nearest_y;
    // The comparison is strict, so a box that only reaches the disc's rim does not touch it.
    return dx * dx + dy * dy < r * r;
}

std::vector<PortalLink> PortalLink::read(const TmxMap& map) {
    std::vector<PortalLink> portals;
    for (const TmxObject* object : map.all_objects()) {
        if (!named_portal(object->name)) continue;
        PortalLink link;
        const double radius = object->properties.amount("radius").value_or(DEFAULT_RADIUS);
        // A NaN or infinite radius falls back to the default, and a negative one becomes 0, a disc
        // that touches nothing.
        link.radius = std::isfinite(radius) ? std::clamp(radius, 0.0, MAX_RADIUS) : DEFAULT_RADIUS;
        link.x = object->x + object->width / 2.0;
        link.y = object->y + object->height / 2.0;
        const std::optional<double> tx = object->properties.amount("target_x");
        const std::optional<double> ty = object->properties.amount("target_y");
        // The target map must be a whole number from 1 up to below 9e15: 0 or 2.5 leave the portal
        // without a target.
        if (const std::optional<double> target = object->properties.amount("target_map");
            target && tx && ty && std::isfinite(*tx) && std::isfinite(*ty) && *target >= 1 && *target < 9.0e15 &&
            std::floor(*target) == *target) {
            link.target_map = static_cast<long long>(*target);
            link.target_x = *tx;
            link.target_y = *ty;
        }
        portals.push_back(link);
    }
    return portals;
}

}  // namespace vd
