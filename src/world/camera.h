#pragma once
// Chooses the 1920 by 1080 part of the map that the world surface shows.
#include <utility>

namespace vd {

class Player;

class Camera {
public:
    static constexpr int VIEW_WIDTH = 1920;
    static constexpr int VIEW_HEIGHT = 1080;
    // How far the view is pushed up from centring the feet, and how far below the map it may reach.
    static constexpr int VERTICAL_SHIFT = 450;
    static constexpr double VERTICAL_LAG = 0.1;

    Camera(int map_width, int map_height);

    // Follows the player: at once horizontally, a tenth of the way per frame vertically.
    void update(const Player& player);
    // The same from the player's position and the height of its collision box.
    void follow(double player_x, double player_y, int collision_height);

    // World position of the view's top-left corner; always whole numbers.
    std::pair<int, int> offset{0, 0};
    double smoothed_y = 0.0;
    int vertical_shift = VERTICAL_SHIFT;
    int map_width;
    int map_height;
    bool initialized = false;
};

}  // namespace vd
