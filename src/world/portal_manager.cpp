/*
 * Holds one shared Portal renderer and the map's portal list. `update` advances a timer; `draw`
 * paints each portal shifted by the camera once the timer passes FADE_IN_START.
 */
#include "world/portal_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vd {

PortalManager::PortalManager(Portal portal_renderer, std::vector<PortalEntry> portal_list)
    : renderer(std::move(portal_renderer)), portals(std::move(portal_list)) {}

void PortalManager::update(double dt) { timer += dt; }

std::optional<int> PortalManager::current_alpha() const {
    if (timer < FADE_IN_START) return std::nullopt;
    // E.g. at 10 s the fraction is 0.5 and the alpha is floor(127.5) = 127; from 15 s on it stays
    // at 255.
    const double fraction = (timer - FADE_IN_START) / FADE_IN_DURATION;
    return std::min(255, static_cast<int>(std::floor(255.0 * fraction)));
}

int PortalManager::drawn_radius(const PortalEntry& entry) {
    // The default radius of 0.2 gives 60 pixels.
    return static_cast<int>(std::floor(entry.radius * 300.0));
}

void PortalManager::draw(SDL_Surface* surface, double cam_x, double cam_y) {
    const std::optional<int> alpha = current_alpha();
    if (!alpha) return;
    for (const PortalEntry& entry : portals) {
        // dt 0: the renderer's clock stays still, so every portal keeps rim grey 25, unturned.
        renderer.draw(surface, entry.x - cam_x, entry.y - cam_y, drawn_radius(entry), 0.0, *alpha);
    }
}

}  // namespace vd
