/*
 * Draws the reusable interface pieces onto a Canvas: a noise-mottling pass, gold diamond
 * ornaments, dividers, framed panels, recessed fields and buttons. Every function paints back to
 * front, so each fill covers part of the ones before it, and the stacked, inset rectangles are
 * what form the rims, bevels and grooves. draw_panel uses texture_box and draw_diamond, and
 * draw_divider and draw_button also reuse draw_diamond. No function keeps state, so each result
 * depends only on the arguments and what is already on the canvas.
 */
#include "ui_frames.h"

#include <cmath>

#include "noise.h"
#include "palette.h"

namespace vd::gen {

// Steps in 2 by 2 blocks and samples the noise once per block, at its top-left corner; the
// std::min calls shrink the last column or row of blocks so an odd width or height never paints
// past the box.
void texture_box(Canvas& c, Box b, double scale, double strength, int seed) {
    // Mottled texture on 2 by 2 blocks.
    for (int y = b.y; y < b.y + b.h; y += 2) {
        for (int x = b.x; x < b.x + b.w; x += 2) {
            const double n = fractal_noise(x / scale, y / scale, seed, 3);
            // Alpha grows with the noise's distance from 0.5, for example n = 0.8 with strength
            // 0.22 gives 0.3 * 2 * 0.22 * 255 = 33, which a / 6 * 6 steps down to 30; noise above
            // 0.5 darkens, below it lightens.
            const int a = static_cast<int>(std::abs(n - 0.5) * 2.0 * strength * 255);
            // Values under 6 would step down to alpha 0, so they are skipped.
            if (a >= 6) {
                c.blend_rect(x, y, std::min(2, b.x + b.w - x), std::min(2, b.y + b.h - y),
                             with_alpha(n > 0.5 ? pal::INK : pal::STONE_LIGHT, a / 6 * 6));
            }
        }
    }
}

void draw_diamond(Canvas& c, int x, int y, int r) {
    // Three layers: an outline diamond 2 px larger on every side, the gold body, and a light
    // triangle over the upper-left facet inset by 2, then a crimson gem of at least radius 1 with
    // a one-pixel highlight.
    c.fill_polygon({x - r - 2.0, y + 0.0, x + 0.0, y - r - 2.0, x + r + 2.0, y + 0.0, x + 0.0, y + r + 2.0},
                   pal::OUTLINE);
    c.fill_polygon({x - r + 0.0, y + 0.0, x + 0.0, y - r + 0.0, x + r + 0.0, y + 0.0, x + 0.0, y + r + 0.0},
                   pal::GOLD);
    c.fill_polygon({x - r + 2.0, y + 0.0, x + 0.0, y - r + 2.0, x + 0.0, y + 0.0}, pal::GOLD_LIGHT);
    c.fill_circle(x, y, std::max(1, r / 3), pal::CRIMSON);
    c.set(x - 1, y - 1, pal::CRIMSON_LIGHT);
}

void draw_divider(Canvas& c, int x1, int x2, int y) {
    // A 3 px dark band centred on y carries a 1 px gold line inset 2 px at each end; the diamonds
    // come last so they sit over the line.
    c.fill_rect(x1, y - 1, x2 - x1, 3, pal::OUTLINE);
    c.fill_rect(x1 + 2, y, x2 - x1 - 4, 1, pal::GOLD);
    const int mid = (x1 + x2) / 2;
    draw_diamond(c, mid, y, 7);
    draw_diamond(c, x1 + 6, y, 3);
    draw_diamond(c, x2 - 7, y, 3);
}

void draw_panel(Canvas& c, Box b, int border) {
    // Drop shadow.
    c.fill_rounded_rect(b.x + 8, b.y + 10, b.w, b.h, 10, with_alpha(pal::INK, 120));
    // Outer dark rim, gold frame, inner dark rim.
    c.fill_rect(b.x, b.y, b.w, b.h, pal::OUTLINE);
    c.fill_rect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, pal::GOLD_DARK);
    c.fill_rect(b.x + 3, b.y + 3, b.w - 6, b.h - 6, pal::GOLD);
    // Bevel: light on top and left, dark on bottom and right.
    c.fill_rect(b.x + 3, b.y + 3, b.w - 6, 2, pal::GOLD_SHINE);
    c.fill_rect(b.x + 3, b.y + 3, 2, b.h - 6, pal::GOLD_LIGHT);
    c.fill_rect(b.x + 3, b.y + b.h - 5, b.w - 6, 2, pal::GOLD_DARK);
    c.fill_rect(b.x + b.w - 5, b.y + 3, 2, b.h - 6, pal::GOLD_DARK);
    // Engraved groove inside the gold.
    c.frame_rect(b.x + border / 2, b.y + border / 2, b.w - border, b.h - border, pal::GOLD_DARK);
    c.frame_rect(b.x + border / 2 + 1, b.y + border / 2 + 1, b.w - border - 2, b.h - border - 2,
                 pal::GOLD_LIGHT);
    // Body.
    const Box inner{b.x + border, b.y + border, b.w - 2 * border, b.h - 2 * border};
    c.fill_rect(inner.x - 2, inner.y - 2, inner.w + 4, inner.h + 4, pal::OUTLINE);
    c.vertical_gradient(inner.x, inner.y, inner.w, inner.h, pal::PANEL_LIGHT, pal::PANEL_DARK);
    texture_box(c, inner, 60.0, 0.22, b.x * 7 + b.y);
    // Inner shadow below the top edge.
    for (int i = 0; i < 6; ++i) {
        // Six rows of fading ink, alpha 90, 75, 60, 45, 30 and 15.
        c.blend_rect(inner.x, inner.y + i, inner.w, 1, with_alpha(pal::INK, 90 - i * 15));
    }
    // Corner ornaments.
    const int r = std::max(5, border / 2 + 2);
    draw_diamond(c, b.x + border / 2, b.y + border / 2, r);
    draw_diamond(c, b.x + b.w - border / 2 - 1, b.y + border / 2, r);
    draw_diamond(c, b.x + border / 2, b.y + b.h - border / 2 - 1, r);
    draw_diamond(c, b.x + b.w - border / 2 - 1, b.y + b.h - border / 2 - 1, r);
    // Rivets along the frame.
    for (int x = b.x + 60; x < b.x + b.w - 60; x += 80) {
        c.fill_circle(x, b.y + border / 2, 2.2, pal::GOLD_SHINE);
        c.fill_circle(x, b.y + b.h - border / 2 - 1, 2.2, pal::GOLD_LIGHT);
    }
}

void draw_field(Canvas& c, Box b) {
    // Gold-dark rim 3 px out, a lighter 2 px lip just under the bottom edge, a 1 px outline, then
    // a dark gradient with four rows of inner shadow (alpha 160, 120, 80, 40).
    c.fill_rect(b.x - 3, b.y - 3, b.w + 6, b.h + 6, pal::GOLD_DARK);
    c.fill_rect(b.x - 3, b.y + b.h + 1, b.w + 6, 2, pal::GOLD_LIGHT);
    c.fill_rect(b.x - 1, b.y - 1, b.w + 2, b.h + 2, pal::OUTLINE);
    c.vertical_gradient(b.x, b.y, b.w, b.h, rgb(8, 8, 14), rgb(24, 22, 34));
    for (int i = 0; i < 4; ++i) {
        c.blend_rect(b.x, b.y + i, b.w, 1, with_alpha(pal::INK, 160 - i * 40));
    }
}

void draw_button(Canvas& c, Box b, Rgba base, const std::string& label, const TextPainter& font) {
    // Shadow offset (4, 6), then outline, gold ring inset 2 and a shine line; the face inset 6
    // runs from the base colour lightened by 1.25 to darkened by 0.7, with diamonds 14 px in from
    // each side and the label centred.
    c.fill_rounded_rect(b.x + 4, b.y + 6, b.w, b.h, 8, with_alpha(pal::INK, 140));
    c.fill_rounded_rect(b.x, b.y, b.w, b.h, 8, pal::OUTLINE);
    c.fill_rounded_rect(b.x + 2, b.y + 2, b.w - 4, b.h - 4, 7, pal::GOLD);
    c.fill_rounded_rect(b.x + 2, b.y + 2, b.w - 4, 2, 1, pal::GOLD_SHINE);
    const Box face{b.x + 6, b.y + 6, b.w - 12, b.h - 12};
    c.fill_rect(face.x - 1, face.y - 1, face.w + 2, face.h + 2, pal::GOLD_DARK);
    c.vertical_gradient(face.x, face.y, face.w, face.h, shade(base, 1.25), shade(base, 0.7));
    c.fill_rect(face.x, face.y, face.w, 2, with_alpha(shade(base, 1.5), 200));
    draw_diamond(c, b.x + 14, b.y + b.h / 2, 4);
    draw_diamond(c, b.x + b.w - 15, b.y + b.h / 2, 4);
    font.draw_centered(c, label, b.x + b.w / 2, b.y + b.h / 2, pal::GOLD_SHINE, with_alpha(pal::INK, 200));
}

}  // namespace vd::gen
