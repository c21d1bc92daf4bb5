#include "world/camera.h"

#include <algorithm>

#include "common/whole_number.h"
#include "player/player.h"

namespace vd {

Camera::Camera(int map_width_px, int map_height_px) : map_width(map_width_px), map_height(map_height_px) {}

void Camera::update(const Player& player) { follow(player.x, player.y, player.collision_height); }

void Camera::follow(double player_x, double player_y, int collision_height) {
    // The left edge of the collision box sits at the view's centre, the feet 90 px above its bottom.
    const int target_x = whole_int(player_x - VIEW_WIDTH / 2);
    const int target_y = whole_int(player_y + collision_height - VIEW_HEIGHT / 2 - vertical_shift);

    if (!initialized) {
        smoothed_y = target_y;
        initialized = true;
    } else {
        smoothed_y += (target_y - smoothed_y) * VERTICAL_LAG;
    }

    const int max_x = map_width - VIEW_WIDTH;
    const int max_y = map_height - VIEW_HEIGHT + vertical_shift;
    // The lower bound is applied last so that a map narrower than the view keeps offset 0.
    offset.first = std::max(0, std::min(target_x, max_x));
    offset.second = std::max(0, std::min(whole_int(smoothed_y), max_y));
}

}  // namespace vd
