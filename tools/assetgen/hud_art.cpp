#include "hud_art.h"

#include "palette.h"
#include "ui_frames.h"

namespace vd::gen {

namespace {

// The parts of the panel; the client's health display places its fills and texts on the same spots.
constexpr int FRAME_W = 460;
constexpr int FRAME_H = 104;
constexpr Box PANEL{0, 0, 452, 94};
constexpr int EMBLEM_X = 48;
constexpr int EMBLEM_Y = 47;
constexpr Box HP_BAR{100, 16, 336, 26};
constexpr Box MP_BAR{100, 48, 336, 13};
constexpr Box XP_BAR{100, 68, 336, 11};

void draw_emblem(Canvas& c) {
    c.fill_circle(EMBLEM_X + 3, EMBLEM_Y + 4, 37, with_alpha(pal::INK, 120));
    c.fill_circle(EMBLEM_X, EMBLEM_Y, 37, pal::OUTLINE);
    c.fill_circle(EMBLEM_X, EMBLEM_Y, 35, pal::GOLD_DARK);
    c.fill_circle(EMBLEM_X, EMBLEM_Y, 33, pal::GOLD);
    c.fill_circle(EMBLEM_X - 2, EMBLEM_Y - 2, 30, pal::GOLD_LIGHT);
    c.fill_circle(EMBLEM_X, EMBLEM_Y, 29, pal::OUTLINE);
    // A dark crimson seal, lighter towards its top.
    for (int r = 27; r > 0; --r) c.fill_circle(EMBLEM_X, EMBLEM_Y - (27 - r) / 4.0, r, mix(pal::CRIMSON_DARK, pal::PANEL_DARK, r / 27.0));
    draw_diamond(c, EMBLEM_X, EMBLEM_Y + 33, 5);
    draw_diamond(c, EMBLEM_X, EMBLEM_Y - 33, 4);
}

// A bar fill: a bright top edge, a gradient body, a darker bottom edge and faint tenths.
Canvas bar_fill(Box bar, Rgba light, Rgba dark) {
    Canvas c(bar.w, bar.h);
    c.vertical_gradient(0, 0, bar.w, bar.h, light, dark);
    c.fill_rect(0, 0, bar.w, 1, shade(light, 1.35));
    if (bar.h > 6) c.blend_rect(0, 1, bar.w, bar.h / 3, with_alpha(shade(light, 1.5), 70));
    c.fill_rect(0, bar.h - 1, bar.w, 1, shade(dark, 0.6));
    for (int i = 1; i < 10; ++i) c.blend_rect(bar.w * i / 10, 1, 1, bar.h - 2, with_alpha(pal::INK, 60));
    return c;
}

}  // namespace

void generate_hud_art(AssetWriter& out) {
    Canvas frame(FRAME_W, FRAME_H);
    draw_panel(frame, PANEL, 10);
    for (const Box& bar : {HP_BAR, MP_BAR, XP_BAR}) draw_field(frame, bar);
    draw_emblem(frame);
    out.png("images/ui/hud_frame.png", frame);
    out.png("images/ui/hud_bar_hp.png", bar_fill(HP_BAR, pal::CRIMSON_LIGHT, pal::CRIMSON_DARK));
    out.png("images/ui/hud_bar_mp.png", bar_fill(MP_BAR, pal::ROYAL_LIGHT, pal::ARCANE_DEEP));
    out.png("images/ui/hud_bar_xp.png", bar_fill(XP_BAR, pal::LEAF_LIGHT, pal::FOREST));
}

}  // namespace vd::gen
