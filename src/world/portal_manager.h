#pragma once
// Holds the map's portals and fades them in a few seconds after the game starts.
#include <SDL.h>

#include <optional>
#include <vector>

#include "world/portal.h"

namespace vd {

// One portal of the map: the centre in map pixels and its size as a fraction (drawn radius 300x).
struct PortalEntry {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.2;
};

class PortalManager {
public:
    static constexpr double FADE_IN_START = 5.0;
    static constexpr double FADE_IN_DURATION = 10.0;

    PortalManager(Portal portal_renderer, std::vector<PortalEntry> portal_list);

    void update(double dt);
    void draw(SDL_Surface* surface, double cam_x, double cam_y);

    // The alpha the portals are drawn with now, or nothing while they are still hidden.
    std::optional<int> current_alpha() const;
    // The drawn radius of an entry in pixels.
    static int drawn_radius(const PortalEntry& entry);

    Portal renderer;
    std::vector<PortalEntry> portals;
    double timer = 0.0;
};

}  // namespace vd
