/*
 * Draws a rounded box centred at the top of an area, holding a ring of DOTS dots and a label.
 * lit_dot turns elapsed seconds into the index of the brightest dot. draw sizes the box from the
 * font height and the rendered label, then fades each dot by how far it trails the lit one.
 */
#include "ui/busy_indicator.h"

#include "gfx/raster.h"
#include "ui/floor_div.h"
#include "ui/message_line.h"

#include <algorithm>
#include <cmath>

namespace vd {

int BusyIndicator::lit_dot(double seconds) {
    const double turns = std::max(0.0, seconds) / TURN_SECONDS;
    // The fractional part of the turns, times DOTS, picks the dot: at 1.3 s with one-second turns,
    // 0.3 × 8 = 2.4 gives dot 2. Negative seconds count as 0, and the final % DOTS keeps the index
    // below DOTS.
    return static_cast<int>((turns - std::floor(turns)) * DOTS) % DOTS;
}

SDL_Rect BusyIndicator::draw(SDL_Surface* target, const Font& font, const std::string& label, const SDL_Rect& area,
                             double seconds) {
    if (!target || !font.valid()) return {0, 0, 0, 0};
    const int pad = MessageLine::PAD;
    const int line_h = font.height();
    const int ring = std::max(6, line_h / 2);  // radius of the ring
    const int dot = std::max(2, ring / 4);
    SurfacePtr text = font.render(label, LABEL);
    const int text_w = text ? text->w : 0;
    const int box_w = std::min(area.w, 2 * ring + 2 * dot + pad + text_w + 2 * pad);
    const int box_h = std::max(line_h, 2 * ring + 2 * dot) + 2 * pad;
    // Returns an empty rect when the width left after clamping to the area has no room beside the
    // ring, or when the area is shorter than the box.
    if (box_w <= 2 * ring + 2 * pad || area.h < box_h) return {0, 0, 0, 0};
    const SDL_Rect box{area.x + floor_div(area.w - box_w, 2), area.y, box_w, box_h};
    fill_rounded_rect(target, box, MessageLine::BACKING, 6);
    draw_rect(target, box, MessageLine::EDGE, 1, 6);
    const int cx = box.x + pad + dot + ring;
    const int cy = box.y + floor_div(box.h, 2);
    const int lit = lit_dot(seconds);
    constexpr double pi = 3.14159265358979323846;
    for (int i = 0; i < DOTS; ++i) {
        // Starting at −π/2 puts dot 0 at the top, and the angle grows clockwise on screen because
        // y points down.
        const double a = 2 * pi * i / DOTS - pi / 2;
        // The dots behind the bright one fade, so the ring seems to turn.
        const int behind = (lit - i + DOTS) % DOTS;
        const auto alpha = static_cast<Uint8>(std::max(50, 255 - behind * 30));
        fill_circle(target, cx + static_cast<int>(std::lround(ring * std::cos(a))),
                    cy + static_cast<int>(std::lround(ring * std::sin(a))), dot, SDL_Color{DOT.r, DOT.g, DOT.b, alpha});
    }
    if (text) {
        const int x = cx + ring + dot + pad;
        // The label is clipped at the box's right padding when area.w has narrowed the box, and
        // its width never goes below 0.
        const SDL_Rect part{0, 0, std::max(0, std::min(text->w, box.x + box.w - pad - x)), text->h};
        blit_region(text.get(), part, target, x, box.y + floor_div(box.h - text->h, 2));
    }
    return box;
}

}  // namespace vd
