/*
 * Decides portal travel from the server's own record of the character's position. It refuses a
 * fallen character, or one within COOLDOWN_SECONDS of its last travel. Otherwise it returns the
 * first portal, in map order, that leads to a map accepted by `known` and touches the player's
 * box.
 */
#include "server/world/portal_travel.h"

namespace vd {

std::variant<PortalTravel::Destination, std::string> PortalTravel::choose(const OnlinePlayer& p, const MapGeometry& map,
                                                                          const MapKnown& known, double now) {
    if (!p.alive()) return std::string("You cannot travel while fallen");
    if (now - p.travelled_at < COOLDOWN_SECONDS) return std::string("Too soon after the last travel");
    constexpr double BOX = MapGeometry::PLAYER_SIZE;
    for (const PortalLink& portal : map.portals()) {
        if (!portal.target_map || !known(*portal.target_map)) continue;
        if (!portal.touches_box(p.row.x, p.row.y, BOX, BOX)) continue;
        return Destination{*portal.target_map, portal.target_x, portal.target_y};
    }
    return std::string("No portal in reach");
}

}  // namespace vd
