#pragma once
// Whether a character may travel through a portal now, and where to: the server decides from its own
// record of the character's position, never from what the client says.
#include "server/world/map_geometry.h"
#include "server/world/online_player.h"

#include <functional>
#include <string>
#include <variant>

namespace vd {

class PortalTravel {
public:
    static constexpr double COOLDOWN_SECONDS = 1.0;  // between two travels of one character

    struct Destination {
        long long map_id = 0;
        double x = 0;
        double y = 0;
    };
    // True for a map the world has loaded.
    using MapKnown = std::function<bool(long long map_id)>;

    // The first portal of the character's map whose disc its box touches and that leads to a known
    // map, or the reason travel is refused: none in reach, fallen, or too soon after the last travel.
    static std::variant<Destination, std::string> choose(const OnlinePlayer& p, const MapGeometry& map,
                                                         const MapKnown& known, double now);
};

}  // namespace vd
