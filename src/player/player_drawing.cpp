// The animation clock, the layered drawing with the weapon, and the hitbox view.
#include "common/print_line.h"
#include "common/whole_number.h"
#include "core/clock.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "player/player.h"
#include "player/composite_cache.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vd {

namespace {

// Layer names in the order composite_pieces lists their frames, body first and hair last; the
// weapon piece, when there is one, comes after all of them.
const char* const LAYER_ORDER[] = {"body", "legs", "feet", "torso", "head", "hair"};

// How far the composite's bottom edge lies below the collision box's. The scaled character frame
// has empty rows under the shoes (the art ends them on row 61 of 64); with this drop the lowest row
// of the drawn shoes is the last pixel row above the ground the figure stands on (measured on the
// generated art at 1920 by 1080).
constexpr int COMPOSITE_DROP = 9;

// Integer division rounding down, like the layout rules ask.
int floor_half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// The frame at `column` of a row, lowered to the row's last frame; null for an empty row.
const Frame* frame_at(const FrameRow& row, int column) {
    // The column is clamped to the row. With 4 frames, column 6 gives frame 3 and a negative
    // column gives frame 0, so a layer with fewer frames than the body holds its last frame.
    if (row.empty()) return nullptr;
    const auto index = static_cast<size_t>(std::clamp(column, 0, static_cast<int>(row.size()) - 1));
    return &row[index];
}

// The row at `index`, lowered to the grid's last row; null for an empty grid.
const FrameRow* row_at(const FrameGrid& grid, int index) {
    // Rows are clamped the same way: a grid with only 1 row answers every index with row 0.
    if (grid.empty()) return nullptr;
    return &grid[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(grid.size()) - 1))];
}

// Maps an item's weapon subtype to the name its sprite has in AnimationSet::weapons.
const std::string WEAPON_FOR_SUBTYPE[][2] = {
    {"sword", "sword_01"}, {"axe", "axe_01"}, {"bow", "bow_01"}, {"dagger", "dagger_01"}, {"staff", "staff_01"},
};

// A subtype not in the table, an empty one included, falls back to "sword_01". A name without
// sheets in animations.weapons makes get_weapon_surface return null, so no weapon is drawn.
std::string weapon_for_subtype(const std::string& subtype) {
    for (const auto& [kind, weapon] : WEAPON_FOR_SUBTYPE) {
        if (subtype == kind) return weapon;
    }
    return "sword_01";
}

// A rectangle of a hitbox report: throws when a key is missing or not a number.
SDL_Rect report_rect(const Json& rect) {
    int values[4] = {0, 0, 0, 0};
    const char* keys[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> v = get_number(rect, keys[i]);
        // The message is only the quoted key. _draw_hitbox_view catches it and prints it after its
        // own prefix.
        if (!v) throw std::runtime_error(std::string("'") + keys[i] + "'");
        values[i] = pixel_int(*v);
    }
    return SDL_Rect{values[0], values[1], values[2], values[3]};
}

// Renders with the default font at size 16. When rendering gives no surface, nothing is drawn.
void label(SDL_Surface* screen, const std::string& text, SDL_Color color, int x, int y) {
    SurfacePtr rendered = Font::default_font(16).render(text, color);
    if (rendered) blit(rendered.get(), screen, x, y);
}

}  // namespace

// While attacking, the "attack" layers are used whatever current_state says. A state with no
// sheets falls back to "idle", and null comes back only when neither exists.
const LayerFrames* Player::_current_layers() const {
    const std::string& state = attacking ? std::string("attack") : current_state;
    auto it = animations.states.find(state);
    if (it == animations.states.end()) it = animations.states.find("idle");
    return it == animations.states.end() ? nullptr : &it->second;
}

// Facing "left" asks for row 1 and every other direction asks for row 3. Only the body grid clamps
// the request, so a 2-row body grid turns row 3 into row 1. No layers or no body rows give row 0.
int Player::_current_row(const LayerFrames* layers) const {
    const int wanted = direction == "left" ? 1 : 3;
    if (!layers) return 0;
    auto body = layers->find("body");
    if (body == layers->end() || body->second.empty()) return 0;
    return std::min(wanted, static_cast<int>(body->second.size()) - 1);
}

// handle_input calls this once at the end of each step. It ticks frame_timer by one and moves
// current_frame by state: walk every 8 ticks with wrap-around, jump every 8 ticks stopping on the
// last frame, attack at a speed-based delay that ends the attack after the last frame, attack_idle
// every 24 ticks with wrap-around. Any other state is held at frame 0. The frame count comes from
// the body row that gets drawn.
void Player::update_animation() {
    const std::string state = attacking ? "attack" : current_state;
    const LayerFrames* layers = _current_layers();
    const int row = _current_row(layers);
    int frame_count = 1;
    if (layers) {
        auto body = layers->find("body");
        if (body != layers->end() && row < static_cast<int>(body->second.size())) {
            // At least 1, so the modulo below never divides by zero when the body row is empty.
            frame_count = std::max(1, static_cast<int>(body->second[static_cast<size_t>(row)].size()));
        }
    }
    frame_timer += 1;
    if (state == "walk") {
        if (frame_timer >= 8) {
            current_frame = (current_frame + 1) % frame_count;
            frame_timer = 0;
        }
    } else if (state == "jump") {
        if (frame_timer >= 8) {
            if (current_frame < frame_count - 1) current_frame += 1;
            frame_timer = 0;
        }
    } else if (state == "attack") {
        const double attack_speed = number_or(stats, "ATT_SPD", 1.0);
        // The delay is 8 ticks divided by ATT_SPD, cut to a whole number and never below 1.
        // ATT_SPD 2 gives 4 and 3 gives 2. NaN counts as 1, giving 8 ticks. Speeds below 0.1,
        // negative ones included, count as 0.1, giving 80 ticks.
        const double per_frame = 8.0 / std::max(0.1, std::isnan(attack_speed) ? 1.0 : attack_speed);
        const int delay = std::max(1, static_cast<int>(std::min(per_frame, 1.0e6)));
        if (frame_timer >= delay) {
            current_frame += 1;
            frame_timer = 0;
            // With a 6-frame body row, the step after frame 5 lands here. The figure goes back to
            // frame 0 in the attack_idle stance, whose timer _count_down_stance runs down.
            if (current_frame >= frame_count) {
                current_frame = 0;
                attacking = false;
                current_state = "attack_idle";
                attack_idle_timer = attack_idle_duration;
            }
        }
    } else if (state == "attack_idle") {
        if (frame_timer >= 24) {
            current_frame = (current_frame + 1) % frame_count;
            frame_timer = 0;
        }
    } else {
        current_frame = 0;
        frame_timer = 0;
    }
}

// The weapon shows only when one is equipped, and only while attacking (the "halfslash" sheet) or
// in the attack_idle stance (the "idle" sheet). A missing weapon, sheet, row or frame gives null.
// The row is 3 facing right, 1 facing left and 0 otherwise, then clamped like the body's.
SharedSurface Player::get_weapon_surface() const {
    if (!equipped_weapon_sprite) return nullptr;
    if (!attacking && current_state != "attack" && current_state != "attack_idle") return nullptr;
    auto weapon = animations.weapons.find(*equipped_weapon_sprite);
    if (weapon == animations.weapons.end() || weapon->second.empty()) return nullptr;
    const char* animation = nullptr;
    if (attacking) {
        animation = "halfslash";
    } else if (current_state == "attack_idle") {
        animation = "idle";
    } else {
        // Reached when current_state is "attack" while attacking is false; no sheet is chosen for
        // that case.
        return nullptr;
    }
    auto grid = weapon->second.find(animation);
    if (grid == weapon->second.end()) return nullptr;
    const int wanted = direction == "right" ? 3 : direction == "left" ? 1 : 0;
    const FrameRow* row = row_at(grid->second, wanted);
    if (!row) return nullptr;
    const Frame* frame = frame_at(*row, current_frame);
    return frame ? frame->surface() : nullptr;
}

// Builds the piece list for one composite the size of image: each layer's frame at the current row
// and frame, all at one point, then the weapon. No image gives an empty list. Missing layers,
// empty rows and empty or false frames are skipped.
std::vector<CompositeCache::Piece> Player::composite_pieces() const {
    std::vector<CompositeCache::Piece> pieces;
    if (!image) return pieces;
    const LayerFrames* layers = _current_layers();
    const int row = _current_row(layers);
    // The character frame sits on the composite's bottom edge, after the left padding.
    const int place_x = left_padding;
    // Bottom-aligns the character frame: an image 200 high with a base sprite 179 high places it
    // at y 21.
    const int place_y = image->h - base_sprite_height;
    // At most six layers plus the weapon.
    pieces.reserve(7);
    if (layers) {
        for (const char* layer : LAYER_ORDER) {
            auto grid = layers->find(layer);
            if (grid == layers->end()) continue;
            const FrameRow* frames = row_at(grid->second, row);
            if (!frames) continue;
            const Frame* frame = frame_at(*frames, current_frame);
            if (!frame || !*frame) continue;
            if (SharedSurface surface = frame->surface()) pieces.push_back({surface, place_x, place_y, surface->w, surface->h});
        }
    }
    if (equipped_weapon_sprite) {
        if (SharedSurface weapon = get_weapon_surface()) pieces.push_back(_weapon_piece(std::move(weapon), place_y));
    }
    return pieces;
}

// Gives the composite's top-left screen point, with its centre over the collision box and half the
// width difference rounded down. Example: a composite 250 wide over a box 60 wide starts at x -
// 95. A composite 200 high over a box 150 high starts at y - 50 + 9, so its bottom lies at y +
// 159, 9 below the box's bottom at y + 150.
std::pair<int, int> Player::composite_position(int offset_x, int offset_y) const {
    if (!image) return {0, 0};
    // Centred on the collision box; the bottom edge COMPOSITE_DROP pixels below the box's.
    return {pixel_int(x + offset_x - floor_half(image->w - collision_width)),
            pixel_int(y + offset_y - (image->h - collision_height) + COMPOSITE_DROP)};
}

// The cache returns a picture with its own offset from the composite position. The hitbox view is
// drawn afterwards, so it lies on top.
void Player::draw(SDL_Surface* screen, int offset_x, int offset_y) {
    if (!image) return;
    const auto [draw_x, draw_y] = composite_position(offset_x, offset_y);
    const CompositeCache::Composite composite = CompositeCache::instance().get(image->w, image->h, composite_pieces());
    if (composite.image) blit(composite.image.get(), screen, draw_x + composite.x, draw_y + composite.y);
    if (debug_draw_hitbox) _draw_hitbox_view(screen, offset_x, offset_y);
}

// Expects image and equipped_weapon_sprite to be set, as composite_pieces calls it only then. A
// 384 by 384 weapon frame on a 250 by 200 composite takes factor min(0.65, 0.52, 1) and becomes
// 200 by 200. The weapon is bottom-aligned with the character frame. For "halfslash" it is centred
// on the base sprite; for "idle" it starts at the left padding. It is then shifted by the
// WEAPON_OFFSETS entry for weapon, animation and direction, when one exists.
CompositeCache::Piece Player::_weapon_piece(SharedSurface weapon, int place_y) const {
    const SDL_Surface* canvas = image.get();
    int w = weapon->w;
    int h = weapon->h;
    // A weapon frame larger than the composite is shrunk to fit it.
    if (w > canvas->w || h > canvas->h) {
        const double factor = std::min({static_cast<double>(canvas->w) / w, static_cast<double>(canvas->h) / h, 1.0});
        w = std::max(1, static_cast<int>(weapon->w * factor));
        h = std::max(1, static_cast<int>(weapon->h * factor));
    }
    // The same choice as get_weapon_surface: "halfslash" while attacking, "idle" otherwise.
    const std::string animation = attacking ? "halfslash" : "idle";
    int wx = animation == "halfslash" ? left_padding + base_sprite_width / 2 - w / 2 : left_padding;
    // place_y + base_sprite_height equals image->h, so the weapon's bottom edge sits on the
    // composite's bottom edge.
    int wy = place_y + base_sprite_height - h;
    auto weapon_offsets = WEAPON_OFFSETS.find(*equipped_weapon_sprite);
    if (weapon_offsets != WEAPON_OFFSETS.end()) {
        auto anim = weapon_offsets->second.find(animation);
        if (anim != weapon_offsets->second.end()) {
            auto facing = anim->second.find(direction);
            if (facing != anim->second.end()) {
                wx += facing->second.first;
                wy += facing->second.second;
            }
        }
    }
    return CompositeCache::Piece{std::move(weapon), wx, wy, w, h};
}

// Draws, in order: red for the attack box at the weapon's range, with a yellow cross at its
// centre; orange for the collision-centre box at DEFAULT_ATTACK_RANGE. When a server report is
// held, it adds blue for its attack rect with the three labels and green for its enemy rect. A
// report rect missing a key throws, which ends the whole view for this frame with a printed
// message.
void Player::_draw_hitbox_view(SDL_Surface* screen, int offset_x, int offset_y) {
    try {
        // In doubles: a box pinned at the end of int must not overflow when it is shifted.
        auto shifted = [&](const AttackRect& r) {
            return SDL_Rect{whole_int(double(r.x) + offset_x), whole_int(double(r.y) + offset_y), r.w, r.h};
        };
        const SDL_Rect visual = shifted(get_attack_hitbox(equipped_weapon_range));
        fill_rect_blend(screen, visual, SDL_Color{255, 0, 0, 60});
        draw_rect(screen, visual, SDL_Color{255, 0, 0, 255}, 2);
        // Halving is integer: a box 75 wide has its cross at x + 37.
        const int cx = visual.x + visual.w / 2;
        const int cy = visual.y + visual.h / 2;
        draw_line(screen, cx - 6, cy, cx + 6, cy, SDL_Color{255, 255, 0, 255}, 2);
        draw_line(screen, cx, cy - 6, cx, cy + 6, SDL_Color{255, 255, 0, 255}, 2);

        const SDL_Rect collision = shifted(get_collision_center_attack_hitbox(DEFAULT_ATTACK_RANGE));
        fill_rect_blend(screen, collision, SDL_Color{255, 128, 0, 40});
        draw_rect(screen, collision, SDL_Color{255, 128, 0, 255}, 2);

        if (server_debug_data.is_object() && !server_debug_data.empty()) {
            const Json attack = object_or_empty(server_debug_data, "attack_rect");
            if (!attack.empty()) {
                SDL_Rect server = report_rect(attack);
                // Server rects take the same offsets as the client boxes, added here as ints.
                server.x += offset_x;
                server.y += offset_y;
                fill_rect_blend(screen, server, SDL_Color{0, 0, 255, 40});
                draw_rect(screen, server, SDL_Color{0, 0, 255, 255}, 3);
                label(screen, "VISUAL", SDL_Color{255, 0, 0, 255}, visual.x, visual.y - 35);
                label(screen, "COLLISION", SDL_Color{255, 128, 0, 255}, collision.x, collision.y - 20);
                label(screen, "SERVER", SDL_Color{0, 0, 255, 255}, server.x, server.y - 20);
            }
            const Json enemy = object_or_empty(server_debug_data, "enemy_rect");
            if (!enemy.empty()) {
                SDL_Rect box = report_rect(enemy);
                box.x += offset_x;
                box.y += offset_y;
                draw_rect(screen, box, SDL_Color{0, 255, 0, 255}, 2);
                label(screen, "ENEMY", SDL_Color{0, 255, 0, 255}, box.x, box.y - 20);
            }
            // A missing timestamp counts as 0. A report whose timestamp lies more than 5000 below
            // now_ms() is still drawn this time and then dropped. Nothing from the server shows
            // again until update_server_debug_data stores a new report.
            const long long stamp = integer_or(server_debug_data, "timestamp", 0);
            if (now_ms() - stamp > 5000) {
                print_line("[DEBUG] Clearing stale server debug data");
                server_debug_data = nullptr;
            }
        }
    } catch (const std::exception& e) {
        print_line(std::string("[DEBUG] Error drawing attack hitbox: ") + e.what());
    }
}

// Null or empty data unequips: no weapon sprite and the default range. Otherwise the range is
// seed_data.stats.attack_range when that is a number and the default when not. The sprite comes
// from seed_data.subtype, so an item without a subtype still shows "sword_01".
void Player::update_equipped_weapon(const Json& weapon_data) {
    if (weapon_data.is_null() || weapon_data.empty()) {
        equipped_weapon_sprite.reset();
        equipped_weapon_range = DEFAULT_ATTACK_RANGE;
        return;
    }
    const Json seed = object_or_empty(weapon_data, "seed_data");
    const Json weapon_stats = object_or_empty(seed, "stats");
    const Json* range = find_field(weapon_stats, "attack_range");
    const bool has_range = range && range->is_number();
    equipped_weapon_range = has_range ? range->get<double>() : DEFAULT_ATTACK_RANGE;
    equipped_weapon_sprite = weapon_for_subtype(string_or(seed, "subtype", ""));
    const Json* item_name = find_field(seed, "name");
    const std::string shown_name = item_name && !item_name->is_null() ? to_display(*item_name) : "Unknown";
    const std::string shown_range = has_range ? to_display(*range) : std::to_string(DEFAULT_ATTACK_RANGE);
    print_line("[Player] Equipped weapon: " + shown_name + " (" + *equipped_weapon_sprite + ") Range: " + shown_range);
}

}  // namespace vd
