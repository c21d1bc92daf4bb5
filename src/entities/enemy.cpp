/*
 * The client-side enemy: it holds the state the server sends, glides its drawn position toward the
 * latest server position, and plays an animation cut from a horizontal sprite sheet. A state
 * change picks an animation, loads its sheet through the shared cache with the path confined to
 * client/, and cuts it into equal-width frames. Drawing uses prepared frames kept per facing,
 * falls back to a coloured box when no frames loaded, and always adds a health bar.
 */
#include "entities/enemy.h"

#include "common/print_line.h"
#include "common/whole_number.h"
#include "core/resource_path.h"
#include "entities/enemy_sheet_cache.h"
#include "entities/entity_id.h"
#include "gfx/image.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace vd {

namespace fs = std::filesystem;

namespace {

constexpr SDL_Color RED{255, 0, 0, 255};
constexpr SDL_Color GREEN{0, 255, 0, 255};
constexpr SDL_Color BLACK{0, 0, 0, 255};
constexpr int HEALTH_BAR_WIDTH = 32;
constexpr int HEALTH_BAR_HEIGHT = 4;
constexpr int HEALTH_BAR_RISE = 10;
// A red bar longer than this is off every surface anyway; the bound keeps the width an int.
constexpr double MAX_BAR_PIXELS = 1.0e6;

// Rounds toward negative infinity, unlike /: floor_div(-3, 2) is -2, while -3 / 2 is -1. b must be
// positive.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// An exact copy of one rectangle of an ARGB8888 sheet (no blending, alpha kept).
SurfacePtr cut_region(const SDL_Surface* sheet, const SDL_Rect& area) {
    SurfacePtr out = create_surface(area.w, area.h);
    if (!out) throw std::runtime_error(SDL_GetError());
    // Copying rows with memcpy needs pixel memory that can be read without a lock and exactly 4
    // bytes per pixel. The area must lie inside the sheet, which load_frames ensures by cutting
    // within the sheet's width.
    if (SDL_MUSTLOCK(sheet) || sheet->format->BytesPerPixel != 4) {
        // Not a plain 32-bit sheet: let SDL convert while copying, without blending.
        SDL_Rect src = area;
        SDL_Surface* s = const_cast<SDL_Surface*>(sheet);
        SDL_BlendMode mode;
        // The sheet's blend mode is saved and restored, so the shared sheet is left as it was
        // found.
        SDL_GetSurfaceBlendMode(s, &mode);
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        int rc = SDL_BlitSurface(s, &src, out.get(), nullptr);
        SDL_SetSurfaceBlendMode(s, mode);
        if (rc != 0) throw std::runtime_error(SDL_GetError());
        return out;
    }
    for (int row = 0; row < area.h; ++row) {
        // Row start: pitch bytes per row and 4 bytes per pixel; with area.x 64 and area.y 0, row 2
        // starts at 2 * pitch + 256.
        const auto* src = static_cast<const Uint8*>(sheet->pixels) + (area.y + row) * sheet->pitch + area.x * 4;
        auto* dst = static_cast<Uint8*>(out->pixels) + row * out->pitch;
        std::memcpy(dst, src, static_cast<std::size_t>(area.w) * 4);
    }
    return out;
}

}  // namespace

// Any other state, such as "idle", is used unchanged as the animation name.
std::string animation_for_state(const std::string& state) {
    if (state == "patrol" || state == "chase") return "walk";
    if (state == "attack") return "idle";
    return state;
}

// Turns backslashes into slashes, confines the path to client/, then makes it absolute and
// normalised so the same file reached two ways shares one cache key. A cache hit skips the disk.
// Each failure prints a message and returns null.
SharedSurface load_enemy_sprite(const std::string& sprite_path) {
    if (sprite_path.empty()) {
        print_line("[Error] Sprite path is empty.");
        return nullptr;
    }
    std::string normalised = sprite_path;
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    const auto confined = confine_to_client(normalised, get_resource_path("client"));
    if (!confined) {
        print_line("[Error] Refused sprite path outside the client folder: " + printable(sprite_path));
        return nullptr;
    }
    std::error_code ec;
    fs::path absolute_path = fs::absolute(*confined, ec);
    const std::string absolute = (ec ? fs::path(*confined) : absolute_path).lexically_normal().string();
    EnemySheetCache& cache = EnemySheetCache::instance();
    if (SharedSurface cached = cache.sheet(absolute)) return cached;
    try {
        if (!fs::exists(resolve_case_insensitive(absolute), ec)) {
            print_line("[Error] Sprite not found at: " + printable(absolute));
            return nullptr;
        }
        std::string error;
        SurfacePtr image = load_image(absolute, &error);
        if (!image) {
            print_line("[Error] Failed to load sprite image '" + printable(absolute) + "': " + error);
            return nullptr;
        }
        if (image->w == 0 || image->h == 0) {
            print_line("[Error] Sprite sheet is empty (0x0): " + printable(absolute));
            return nullptr;
        }
        print_line("[SUCCESS] Loaded sprite sheet: " + printable(absolute) + " (Size: (" + std::to_string(image->w) +
                   ", " + std::to_string(image->h) + "))");
        SharedSurface sheet = share(std::move(image));
        // Only successful loads are cached, so a missing file is tried again on the next request.
        cache.store_sheet(absolute, sheet);
        return sheet;
    } catch (const std::exception& e) {
        print_line("[Error] An unexpected error occurred while loading sprite '" + printable(absolute) +
                   "': " + e.what());
        return nullptr;
    }
}

// Missing fields take defaults: state idle, facing left, health and maximum 1, position 0,0. The
// drawn position starts at the target, so the enemy appears in place instead of gliding in. A
// sprite_scale outside (0, MAX_SPRITE_SCALE], NaN included, becomes 1.
Enemy::Enemy(const Json& enemy_data) {
    if (const Json* v = find_field(enemy_data, "id")) id = *v;
    name = get_string(enemy_data, "name");
    if (const Json* v = find_field(enemy_data, "map_id"); v && v->is_number()) map_id = *v;
    state = string_or(enemy_data, "state", "idle");
    direction = string_or(enemy_data, "direction", "left");
    health = number_or(enemy_data, "health", 1);
    max_health = number_or(enemy_data, "max_health", 1);
    actions = object_or_empty(enemy_data, "actions");
    is_boss = bool_or(enemy_data, "is_boss", false);
    sprite_scale = number_or(enemy_data, "sprite_scale", 1.0);
    if (!(sprite_scale > 0 && sprite_scale <= MAX_SPRITE_SCALE)) sprite_scale = 1.0;
    x = number_or(enemy_data, "x", 0);
    y = number_or(enemy_data, "y", 0);
    target_x = x;
    target_y = y;
    _start_animation();
}

std::string Enemy::display_name() const { return name ? printable(*name) : "None"; }

// Clears the frames and the timer before loading, so a failed load leaves no frames and draw falls
// back to the box.
void Enemy::_start_animation() {
    const std::string animation = animation_for_state(state);
    const Json entry = object_or_empty(actions, animation.c_str());
    frame_duration = number_or(entry, "frame_duration", DEFAULT_FRAME_DURATION);
    sprite_sheet = nullptr;
    frames.clear();
    frame_index = 0;
    frame_timer = 0;
    const std::string sprite_path = string_or(entry, "sprite_path", "");
    if (sprite_path.empty()) {
        print_line("[Error] Enemy " + display_name() + ": No sprite path defined for state '" + printable(animation) +
                   "'");
        return;
    }
    sprite_sheet = load_enemy_sprite(sprite_path);
    if (!sprite_sheet) {
        print_line("[Error] Enemy " + display_name() + ": Failed to load sprite sheet for path " +
                   printable(sprite_path));
        return;
    }
    _load_animation_frames(entry, animation);
}

// A missing or zero frame_count leaves no frames and prints a warning. A negative count reaches
// load_frames, which throws, and the error is reported here; no exception leaves this method.
void Enemy::_load_animation_frames(const Json& entry, const std::string& animation) {
    const std::string shown = printable(animation);
    frames.clear();
    if (!sprite_sheet) {
        print_line("[Error] Enemy " + display_name() + ": No sprite sheet available for state '" + shown + "'");
        return;
    }
    const std::optional<long long> count = get_integer(entry, "frame_count");
    if (!count || *count == 0) {
        print_line("[Warning] Enemy " + display_name() + ": Frame count missing for state '" + shown + "'.");
        return;
    }
    try {
        load_frames(sprite_sheet, *count);
        frame_index = 0;
        frame_timer = 0;
        print_line("[SUCCESS] Enemy " + display_name() + ": Loaded " + std::to_string(frames.size()) +
                   " frames for state '" + shown + "'");
    } catch (const std::exception& e) {
        frames.clear();
        print_line("[Error] Enemy " + display_name() + ": Failed to load frames for state '" + shown + "': " +
                   e.what());
    }
}

// Cuts equal slices of the full sheet height, from left to right. A width of 100 with 3 frames
// gives 33-pixel frames and a warning, and the last pixel column is never shown. A count larger
// than the width gives a frame width of 0 and throws.
void Enemy::load_frames(const SharedSurface& sheet, long long frame_count) {
    if (frame_count <= 0)
        throw std::runtime_error("Frame count is zero or negative (" + std::to_string(frame_count) + ")");
    if (!sheet) throw std::runtime_error("No sprite sheet");
    const int width = sheet->w;
    const int frame_width = static_cast<int>(std::min<long long>(width / frame_count, width));
    if (static_cast<long long>(frame_width) * frame_count != width)
        print_line("[Warning] Enemy " + display_name() + ": Sprite sheet width (" + std::to_string(width) +
                   ") not evenly divisible by frame_count (" + std::to_string(frame_count) +
                   "). Frame width: " + std::to_string(frame_width));
    const int count = static_cast<int>(frame_count);  // at most the width once frame_width >= 1
    if (frame_width <= 0) {
        const std::string error = "the frame would be 0 pixels wide";
        print_line("[Error] Enemy " + display_name() + ": Failed to extract frame 0: " + error);
        throw std::runtime_error(error);
    }
    // The lambda cuts the frames for the shared cache. A failed cut is logged with its index and
    // rethrown, so the lambda never returns a partial list.
    frames = EnemySheetCache::instance().frames(sheet, count, frame_width, [&] {
        FrameList cut;
        cut.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            try {
                cut.push_back(share(cut_region(sheet.get(), SDL_Rect{i * frame_width, 0, frame_width, sheet->h})));
            } catch (const std::exception& e) {
                print_line("[Error] Enemy " + display_name() + ": Failed to extract frame " + std::to_string(i) +
                           ": " + e.what());
                throw;
            }
        }
        return cut;
    });
}

// Applies only the fields that are present with the right type, so a partial update keeps
// everything else. The position goes to the target, not the drawn position. A changed state
// restarts the animation; a repeated state leaves it running.
void Enemy::sync_state(const Json& server_data) {
    if (auto v = get_number(server_data, "x")) target_x = *v;
    if (auto v = get_number(server_data, "y")) target_y = *v;
    if (auto new_state = get_string(server_data, "state"); new_state && *new_state != state) {
        state = *new_state;
        _start_animation();
    }
    if (auto v = get_string(server_data, "direction")) direction = *v;
    if (auto v = get_number(server_data, "health")) health = *v;
    if (auto v = get_number(server_data, "max_health")) max_health = *v;
}

// dt is in milliseconds. Each call closes LERP_FACTOR of the remaining gap, per call rather than
// per unit of time, and snaps once within one pixel. At most one frame advances per call, and the
// timer resets to zero instead of carrying over the excess.
void Enemy::update(double dt) {
    auto glide = [](double& drawn, double target) {
        if (std::fabs(target - drawn) > 1.0) drawn += (target - drawn) * LERP_FACTOR;
        else drawn = target;
    };
    glide(x, target_x);
    glide(y, target_y);
    if (frames.empty()) return;
    frame_timer += dt;
    if (frame_timer >= frame_duration) {
        frame_timer = 0;
        frame_index = static_cast<int>((static_cast<std::size_t>(std::max(frame_index, 0)) + 1) % frames.size());
    }
}

// Example: health 30 of 120 gives 32 * 0.25 = 8 red pixels. Health above the maximum makes the red
// part wider than 32; negative or NaN health gives none.
int Enemy::health_bar_width() const {
    // Without a usable maximum the bar shows whether the enemy has health left at all.
    if (!(max_health > 0)) return health > 0 ? HEALTH_BAR_WIDTH : 0;
    const double ratio = std::max(0.0, health / max_health);
    return static_cast<int>(std::min(HEALTH_BAR_WIDTH * ratio, MAX_BAR_PIXELS));
}

// Draws at the enemy's position minus the camera, or as a collision-sized box (red for bosses,
// green otherwise) when there are no frames. The 32x4 black bar sits 10 pixels above, with the red
// part drawn over it.
void Enemy::draw(SDL_Surface* surface, int camera_x, int camera_y) {
    if (!surface) return;
    const double sx = x - camera_x;
    const double sy = y - camera_y;
    if (!frames.empty()) {
        _draw_sprite(surface, sx, sy);
    } else {
        fill_rect(surface, SDL_Rect{pixel_int(sx), pixel_int(sy), collision_width, collision_height},
                  is_boss ? RED : GREEN);
    }
    const SDL_Rect bar{pixel_int(sx), pixel_int(sy - HEALTH_BAR_RISE), HEALTH_BAR_WIDTH, HEALTH_BAR_HEIGHT};
    fill_rect(surface, bar, BLACK);
    if (int red = health_bar_width(); red > 0) fill_rect(surface, SDL_Rect{bar.x, bar.y, red, bar.h}, RED);
}

// Prepared frames are kept for each frame and facing. Both tables are cleared when the scale or
// the frame count changes, and an entry is rebuilt when its source frame differs, as after a state
// change loads another sheet.
void Enemy::_draw_sprite(SDL_Surface* surface, double sx, double sy) {
    const std::size_t index = static_cast<std::size_t>(std::max(frame_index, 0)) % frames.size();
    const SharedSurface& frame = frames[index];
    if (!frame) return;
    const double scale = sprite_scale > 0 && sprite_scale <= MAX_SPRITE_SCALE ? sprite_scale : 1.0;
    // The scaled size is rounded down: a 48x48 frame at 1.5 becomes 72x72, and a size below one
    // pixel draws nothing.
    const int sw = static_cast<int>(std::floor(frame->w * scale));
    const int sh = static_cast<int>(std::floor(frame->h * scale));
    if (sw <= 0 || sh <= 0) return;
    const bool mirrored = direction == "left";
    if (prepared_scale_ != scale || prepared_right_.size() != frames.size()) {
        prepared_scale_ = scale;
        prepared_right_.assign(frames.size(), {});
        prepared_left_.assign(frames.size(), {});
    }
    PreparedFrame& prepared = mirrored ? prepared_left_[index] : prepared_right_[index];
    if (prepared.source != frame || !prepared.ready) {
        prepared.source = frame;
        prepared.drawn = EnemySheetCache::instance().drawn_frame(frame, mirrored, sw, sh);
        prepared.ready = true;
    }
    // Placement example: a 72x72 frame over a 32x32 box starts 20 pixels left of the box and 40
    // above it, plus the prepared frame's own offsets.
    if (!prepared.drawn.surface) return;
    // Centred on the collision box, bottom edge on the box's bottom edge.
    blit(prepared.drawn.surface.get(), surface, pixel_int(sx - floor_div(sw - collision_width, 2)) + prepared.drawn.dx,
         pixel_int(sy + collision_height - sh) + prepared.drawn.dy);
}

}  // namespace vd
