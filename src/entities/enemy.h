#pragma once
// The client's picture of one server-driven enemy: it glides towards the position the server last
// reported, plays the animation of the server's behaviour state and carries a small health bar.
#include "common/json_util.h"
#include "entities/enemy_sheet_cache.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace vd {

// Loads an enemy sheet named by the server: a path relative to the resource base's client/ folder.
// Paths that are absolute or climb out with ".." are refused. Sheets are kept by path for the
// whole process. Null (with an "[Error]" line) when there is no usable image.
SharedSurface load_enemy_sprite(const std::string& sprite_path);

// The animation name of a server state: "patrol" and "chase" walk, "attack" idles.
std::string animation_for_state(const std::string& state);

class Enemy {
public:
    static constexpr double LERP_FACTOR = 0.15;
    static constexpr double DEFAULT_FRAME_DURATION = 120.0;  // milliseconds
    // A scale outside (0, MAX_SPRITE_SCALE] is taken as 1: a damaged record must not make
    // zero-sized or enormous frames.
    static constexpr double MAX_SPRITE_SCALE = 16.0;

    // From a full record (spawn, or the start-of-game list).
    explicit Enemy(const Json& enemy_data);

    // Applies a partial update record.
    void sync_state(const Json& server_data);
    // dt in milliseconds.
    void update(double dt);
    void draw(SDL_Surface* surface, int camera_x = 0, int camera_y = 0);
    // Cuts `sprite_sheet` into `frames`: a strip of `frame_count` frames facing right.
    // Throws std::runtime_error when it cannot.
    void load_frames(const SharedSurface& sprite_sheet, long long frame_count);

    Json id;
    std::optional<std::string> name;
    Json map_id;  // null when absent
    std::string state = "idle";
    std::string direction = "left";
    double health = 1;
    double max_health = 1;
    Json actions = Json::object();
    bool is_boss = false;
    double sprite_scale = 1.0;

    double x = 0;
    double y = 0;
    double target_x = 0;
    double target_y = 0;

    SharedSurface sprite_sheet;
    std::vector<SharedSurface> frames;
    int frame_index = 0;
    double frame_timer = 0;  // milliseconds
    double frame_duration = DEFAULT_FRAME_DURATION;

    int collision_width = 32;
    int collision_height = 32;

    // Name as it reads in printed lines.
    std::string display_name() const;
    // The width of the red part of the health bar.
    int health_bar_width() const;

private:
    void _start_animation();
    void _load_animation_frames(const Json& entry, const std::string& animation);
    void _draw_sprite(SDL_Surface* surface, double sx, double sy);

    // Frames prepared for drawing (mirrored and scaled, shared through the sheet cache), filled as
    // they are first drawn; an entry is remade when its source frame changes.
    struct PreparedFrame {
        SharedSurface source;  // held, so its address cannot be reused by another frame
        DrawnFrame drawn;
        bool ready = false;
    };
    double prepared_scale_ = 0;
    std::vector<PreparedFrame> prepared_right_;
    std::vector<PreparedFrame> prepared_left_;
};

}  // namespace vd
