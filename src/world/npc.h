#pragma once
// A non-player character of a map's NPC set, as the game loop uses it.
#include <SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/surface.h"

namespace vd {

class Player;

class Npc {
public:
    virtual ~Npc() = default;

    // Loads the frames of an action into `frames`.
    virtual void load_action_frames(const std::string& action_name) = 0;
    // Whether a click at a world position hits this NPC.
    virtual bool is_clicked(std::pair<int, int> world_pos) const = 0;
    virtual void handle_click() = 0;
    // Advances the NPC by the elapsed milliseconds.
    virtual void update(double elapsed_ms) = 0;

    Player* player_ref = nullptr;
    std::string action;
    std::vector<SharedSurface> frames;
    int frame_index = 0;
    double x = 0.0;
    double y = 0.0;
    SharedSurface image;
    SDL_Rect rect{0, 0, 0, 0};  // world pixels
};

}  // namespace vd
