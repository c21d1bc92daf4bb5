/*
 * Builds and draws a panel comparing the client's attack rectangles with the server's last hitbox
 * report. `build_lines` turns the player and its report into coloured text lines, each with its
 * own vertical step, and throws on a malformed rectangle number. `draw` shades a box, renders a
 * title, then renders whatever lines were built before any failure. After a failure it logs the
 * message and leaves out the legend.
 */
#include "world/debug_overlay.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/attack_geometry.h"
#include "common/print_line.h"
#include "common/whole_number.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "player/player.h"

namespace vd {

namespace {

constexpr SDL_Color WHITE{255, 255, 255, 255};
constexpr SDL_Color RED{255, 0, 0, 255};
constexpr SDL_Color ORANGE{255, 128, 0, 255};
constexpr SDL_Color YELLOW{255, 255, 0, 255};
constexpr SDL_Color GOLD{255, 200, 0, 255};
constexpr SDL_Color BLUE{0, 0, 255, 255};
constexpr SDL_Color GREEN{0, 255, 0, 255};
constexpr SDL_Color LIGHT_GREY{200, 200, 200, 255};
constexpr SDL_Color GREY{128, 128, 128, 255};
constexpr SDL_Color DARK_GREY{100, 100, 100, 255};

// A null pointer and a JSON null count as empty. Objects, arrays and strings count by size.
// Numbers and booleans count as present even when zero or false.
bool non_empty(const Json* value) {
    if (!value || value->is_null()) return false;
    if (value->is_object() || value->is_array() || value->is_string()) return !value->empty();
    return true;
}

// A number of a report rectangle or position; a missing or non-numeric key is an error.
double field(const Json& obj, const char* key) {
    const Json* v = find_field(obj, key);
    if (!v || !v->is_number()) throw std::runtime_error(std::string("missing or non-numeric '") + key + "'");
    return v->get<double>();
}

std::string number_text(double v) {
    // Whole values under 1e15 in magnitude print without a fraction, so 12.0 gives "12" while 12.5
    // goes to format_real; the bound keeps the cast within long long.
    if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return format_real(v);
}

std::string rect_text(const AttackRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h) + ")";
}

std::string json_rect_text(const Json& r) {
    return "(" + number_text(field(r, "x")) + ", " + number_text(field(r, "y")) + ", " + number_text(field(r, "w")) +
           ", " + number_text(field(r, "h")) + ")";
}

}  // namespace

void DebugOverlay::build_lines(const Player& player, long long now_ms, std::vector<Line>& out) {
    out.push_back({"Player Pos: (" + std::to_string(whole(player.x)) + ", " +
                       std::to_string(whole(player.y)) + ")",
                   WHITE, 25});
    out.push_back({"Direction: " + player.direction, WHITE, 25});
    const AttackRect visual = player.get_attack_hitbox(DEFAULT_ATTACK_RANGE);
    const AttackRect collision = player.get_collision_center_attack_hitbox(DEFAULT_ATTACK_RANGE);
    out.push_back({"Client (Visual): " + rect_text(visual), RED, 20});
    out.push_back({"Client (Collision): " + rect_text(collision), ORANGE, 20});

    const Json& report = player.server_debug_data;
    // Without a non-empty report object only the two waiting lines follow, and no server
    // comparison is made.
    if (!report.is_object() || report.empty()) {
        out.push_back({"Server: No data received yet", GREY, 20});
        out.push_back({"Attack an enemy to see server data", DARK_GREY, 20});
        return;
    }
    const Json attack_rect = object_or_empty(report, "attack_rect");
    const Json player_pos = object_or_empty(report, "player_pos");
    const Json client_pos = object_or_empty(report, "client_pos");
    const std::string player_dir = string_or(report, "player_dir", "unknown");
    const std::string client_dir = string_or(report, "client_dir", "unknown");
    // A missing timestamp counts as 0, so the age then equals now_ms itself.
    const long long age = now_ms - integer_or(report, "timestamp", 0);

    // `field` throws here when x or y is missing or not a number; lines already pushed stay in
    // `out`.
    if (!player_pos.empty() && !client_pos.empty()) {
        const double dx = field(player_pos, "x") - field(client_pos, "x");
        const double dy = field(player_pos, "y") - field(client_pos, "y");
        out.push_back({"Pos Diff: (" + number_text(dx) + ", " + number_text(dy) + ")", YELLOW, 20});
    }
    // Both directions default to "unknown", so a report with neither shows no mismatch.
    if (client_dir != player_dir)
        out.push_back({"Dir Mismatch! Client: " + client_dir + ", Server: " + player_dir, RED, 20});
    out.push_back({"Server data age: " + std::to_string(age) + "ms", LIGHT_GREY, 20});
    if (!attack_rect.empty()) {
        out.push_back({"Server: " + json_rect_text(attack_rect), BLUE, 20});
        const double sx = field(attack_rect, "x");
        const double sy = field(attack_rect, "y");
        // Absolute gaps between top-left corners: a visual x of 100 against a server x of 92.5
        // prints dx=7.5.
        out.push_back({"Visual diff: dx=" + number_text(std::fabs(visual.x - sx)) +
                           ", dy=" + number_text(std::fabs(visual.y - sy)),
                       YELLOW, 20});
        out.push_back({"Collision diff: dx=" + number_text(std::fabs(collision.x - sx)) +
                           ", dy=" + number_text(std::fabs(collision.y - sy)),
                       GOLD, 20});
    }
    if (non_empty(find_field(report, "enemy_rect"))) {
        const Json enemy_rect = object_or_empty(report, "enemy_rect");
        out.push_back({"Enemy: " + json_rect_text(enemy_rect), GREEN, 20});
    }
}

void DebugOverlay::draw(SDL_Surface* screen, const Player& player, long long now_ms) {
    if (!screen) return;
    // 410 from the right edge with a width of 400 leaves a 10 px margin on the right.
    const SDL_Rect panel{screen->w - 410, 10, PANEL_WIDTH, PANEL_HEIGHT};
    fill_rect_blend(screen, panel, SDL_Color{0, 0, 0, 180});
    const Font title_font = Font::default_font(24);
    const Font line_font = Font::default_font(20);
    const auto put = [&](const Font& font, const std::string& text, SDL_Color color, int y) {
        SurfacePtr rendered = font.render(text, color);
        blit(rendered.get(), screen, panel.x + 10, y);
    };
    put(title_font, "DEBUG: Hitbox Comparison", WHITE, panel.y + 10);

    std::vector<Line> lines;
    std::string failure;
    // Catching here lets the lines built before a bad rectangle still be drawn below.
    try {
        build_lines(player, now_ms, lines);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Lines start 40 px below the panel top, under the title, and move down by each line's step:
    // 25 for the first two, 20 after.
    int y = panel.y + 40;
    for (const Line& line : lines) {
        put(line_font, line.text, line.color, y);
        y += line.step;
    }
    if (!failure.empty()) {
        print_line("[DEBUG] Error drawing debug overlay: " + failure);
        return;
    }
    // The legend sits at a fixed 170 px below the panel top, whatever the number of lines.
    put(line_font, "RED=Visual, ORANGE=Collision, BLUE=Server, GREEN=Enemy", LIGHT_GREY, panel.y + 170);
}

}  // namespace vd
