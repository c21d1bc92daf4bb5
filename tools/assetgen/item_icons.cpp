/*
 * Paints one small icon per catalogue item and writes it as a PNG. A few drawing routines each
 * cover a family of items (blades, axes, bows, staves, armour pieces, jewellery, potions, monster
 * materials), and their colour and size arguments tell the items of a family apart. icons() is the
 * one table that ties each file name to a painting lambda. Both the names list and the generator
 * walk that table, so the two always agree in content and order. Each icon is painted at 32 px on
 * a fresh canvas, then finish() shades its edges, outlines it and doubles it to 64 px.
 */
#include "item_icons.h"

#include <cmath>
#include <functional>
#include <utility>

#include "palette.h"

namespace vd::gen {

namespace {

// ring() and finish() loop over S by S pixels, while every painter uses fixed coordinates laid out
// for a 32 px canvas.
constexpr int S = 32;  // icons are drawn at 32 px and doubled, like the world's pixel art

// name is used both as the output file stem and as the entry of item_icon_names().
struct Icon {
    const char* name;
    std::function<void(Canvas&)> paint;
};

// A straight blade from (x0, y0) to the tip, pointing up-right, with guard and grip below-left.
void blade_weapon(Canvas& c, Rgba blade, Rgba guard, Rgba grip, double length, double width, bool long_guard) {
    // The anchor (7, 25) is the hilt end near the lower left. Every part is placed by distance
    // along the blade axis from here.
    const double ax = 7;
    const double ay = 25;
    // A unit vector at -45 degrees, about (0.707, -0.707). Because canvas y grows downwards, this
    // points up and to the right.
    const double dx = std::cos(-M_PI / 4);
    const double dy = std::sin(-M_PI / 4);
    // Maps (along the axis, across it) to canvas coordinates. "across" is the axis turned a
    // quarter turn. For example, iron_sword's tip at(24, 0) lands near (24.0, 8.0).
    auto at = [&](double along, double across) {
        return std::pair<double, double>{ax + along * dx - across * dy, ay + along * dy + across * dx};
    };
    // The five points give parallel edges from 5 px up the axis to 3 px short of the tip, then a
    // taper to the point.
    const auto [b0x, b0y] = at(5, -width);
    const auto [b1x, b1y] = at(length - 3, -width);
    const auto [tx, ty] = at(length, 0);
    const auto [b2x, b2y] = at(length - 3, width);
    const auto [b3x, b3y] = at(5, width);
    c.fill_polygon({b0x, b0y, b1x, b1y, tx, ty, b2x, b2y, b3x, b3y}, blade);
    const auto [e0x, e0y] = at(5, -width * 0.4);
    const auto [e1x, e1y] = at(length - 2, -width * 0.3);
    // The highlight runs slightly off-centre on one side. Its end points are truncated to whole
    // pixels for line().
    c.line(static_cast<int>(e0x), static_cast<int>(e0y), static_cast<int>(e1x), static_cast<int>(e1y), shade(blade, 1.35));
    // Crossbar half-width: 5.5 px for a long guard, otherwise 3.5 px.
    const double gw = long_guard ? 5.5 : 3.5;
    const auto [g0x, g0y] = at(4.5, -gw);
    const auto [g1x, g1y] = at(4.5, gw);
    c.fill_capsule(g0x, g0y, g1x, g1y, 1.2, guard);
    // The grip runs from just below the guard back past the anchor. The pommel at -2.5 reuses the
    // guard colour.
    const auto [h0x, h0y] = at(3.5, 0);
    const auto [h1x, h1y] = at(-1.5, 0);
    c.fill_capsule(h0x, h0y, h1x, h1y, 1.2, grip);
    const auto [px, py] = at(-2.5, 0);
    c.fill_circle(px, py, 1.7, guard);
}

// size widens the head outward. For battle_axe, size 2.5 puts the head's corners at (19, 8),
// (28.5, 3.25), (30.25, 15.25) and (23, 14).
void axe(Canvas& c, Rgba head, double size) {
    c.fill_capsule(8, 28, 24, 6, 1.4, pal::WOOD_LIGHT);
    c.line(9, 28, 24, 7, pal::WOOD);
    c.fill_polygon({19, 8, 26 + size, 4 - size * 0.3, 29 + size * 0.5, 14 + size * 0.5, 23, 14}, head);
    c.line(static_cast<int>(26 + size), static_cast<int>(4 - size * 0.3), static_cast<int>(29 + size * 0.5),
           static_cast<int>(14 + size * 0.5), shade(head, 1.35));
    // Only a size above 1 adds the back spike, so hand_axe (size 0) has a single blade.
    if (size > 1) {
        c.fill_polygon({21, 9, 14, 6, 16, 14}, shade(head, 0.85));
    }
}

void bow(Canvas& c, Rgba wood, bool long_bow) {
    const double r = long_bow ? 15 : 12;
    // Stamps 1.4 px discs along an arc about (10, 16), squeezed to 0.55 of its width, so the limb
    // bows to the right of x = 10.
    for (double a = -1.2; a <= 1.2; a += 0.02) {
        const double x = 10 + std::cos(a) * r * 0.55;
        const double y = 16 + std::sin(a) * r;
        c.fill_circle(x, y, 1.4, wood);
    }
    // sin(1.2) is about 0.93, so this string spans the same height as the arc's ends. For the long
    // bow (r = 15) it runs from row 2 to row 29 after truncation.
    c.line(10, static_cast<int>(16 - r * 0.93), 10, static_cast<int>(16 + r * 0.93), rgb(230, 224, 200));
    c.fill_rect(14, 14, 3, 5, pal::LEATHER);
    // Arrow across.
    c.line(6, 16, 28, 16, pal::WOOD_LIGHT);
    c.fill_polygon({28, 13.5, 31, 16, 28, 18.5}, pal::IRON_LIGHT);
    c.fill_polygon({4, 14, 8, 16, 4, 18}, pal::CRIMSON_LIGHT);
}

void staff(Canvas& c, Rgba gem, bool arcane) {
    c.fill_capsule(7, 29, 22, 8, 1.5, pal::WOOD);
    c.line(8, 29, 22, 9, pal::WOOD_LIGHT);
    // The arcane head is a translucent glow (alpha 70), a diamond with a lighter left half, and a
    // gold capsule across it. The plain head is a wooden knob holding a gem dot and a leaf.
    if (arcane) {
        c.fill_circle(24, 7, 5.5, with_alpha(gem, 70));
        c.fill_polygon({24, 1, 28, 7, 24, 13, 20, 7}, gem);
        c.fill_polygon({24, 1, 24, 13, 20, 7}, shade(gem, 1.3));
        c.fill_capsule(19, 11, 28, 3, 0.8, pal::GOLD);
    } else {
        c.fill_circle(23, 7, 3.5, pal::WOOD_LIGHT);
        c.fill_circle(23, 7, 1.6, gem);
        c.fill_circle(19, 5, 1.2, pal::LEAF);
    }
}

void helm(Canvas& c, int kind) {
    // Any kind other than 0 or 1 takes the knight-helm branch below.
    if (kind == 0) {  // leather cap
        c.fill_ellipse(16, 17, 11, 9, pal::LEATHER);
        // Overwrites the ellipse's lower part with Rgba{}, leaving only the dome above row 17 in
        // leather before the brim is laid over its edge.
        for (int y = 17; y < 26; ++y) {
            for (int x = 5; x < 27; ++x) {
                c.set(x, y, Rgba{});
            }
        }
        c.fill_rect(4, 17, 24, 4, pal::LEATHER_LIGHT);
        c.fill_ellipse(13, 12, 5, 3, shade(pal::LEATHER, 1.2));
        // Stitches every 3 px along the brim.
        for (int x = 6; x < 27; x += 3) {
            c.set(x, 19, pal::WOOD_DARK);
        }
        return;
    }
    const Rgba metal = kind == 1 ? pal::IRON : pal::IRON_LIGHT;
    c.fill_ellipse(16, 16, 11, 11, metal);
    c.fill_rect(5, 16, 22, 11, metal);
    c.fill_rect(5, 26, 22, 3, shade(metal, 0.8));
    c.fill_ellipse(12, 11, 4, 3, shade(metal, 1.35));
    // Iron helm: a darker nose guard and two eye slots. The other branch is a full visor slit with
    // a vertical breath slot, a crimson plume and a gold fitting.
    if (kind == 1) {
        c.fill_rect(14, 14, 4, 12, shade(metal, 0.75));  // nasal
        c.fill_rect(9, 17, 4, 2, pal::INK);
        c.fill_rect(19, 17, 4, 2, pal::INK);
    } else {
        c.fill_rect(7, 17, 18, 3, pal::INK);  // visor slit
        c.fill_rect(15, 20, 2, 7, pal::INK);
        c.fill_capsule(16, 5, 24, 1, 2.5, pal::CRIMSON);  // plume
        c.fill_capsule(16, 5, 22, 2, 1.2, pal::CRIMSON_LIGHT);
        c.fill_rect(15, 4, 2, 3, pal::GOLD);
    }
}

void chest(Canvas& c, int kind) {
    const Rgba col = kind == 0 ? pal::LEATHER : (kind == 1 ? pal::IRON : pal::IRON_LIGHT);
    // One outline covers shoulders, sleeves and torso for all three kinds. Only the colour and the
    // detailing below differ.
    c.fill_polygon({8, 5, 13, 7, 19, 7, 24, 5, 29, 11, 25, 14, 25, 28, 7, 28, 7, 14, 3, 11}, col);
    // Cuts the neck opening, narrowing as y grows. Row 7 spans x 13 to 19, and row 11 spans 15 to
    // 17 (integer 4*3/5 = 2).
    for (int y = 7; y < 12; ++y) {
        for (int x = 13 + (y - 7) * 3 / 5; x <= 19 - (y - 7) * 3 / 5; ++x) {
            c.set(x, y, Rgba{});
        }
    }
    if (kind == 0) {
        c.fill_rect(7, 20, 18, 2, pal::WOOD_DARK);
        c.fill_rect(15, 20, 3, 2, pal::GOLD);
        c.line(16, 12, 16, 19, pal::LEATHER_LIGHT);
    } else if (kind == 1) {
        for (int y = 8; y < 28; ++y) {
            for (int x = 4; x < 29; ++x) {
                // Only opaque pixels are touched, so the pattern stays inside the shape. Darkening
                // every pixel where (x + y) % 3 == 0 gives diagonal mail lines.
                if (c.get(x, y).a > 0 && (x + y) % 3 == 0) {
                    c.set(x, y, shade(col, 0.78));
                }
            }
        }
    } else {
        c.line(16, 12, 16, 27, shade(col, 0.75));
        c.fill_rect(7, 19, 18, 1, shade(col, 0.7));
        c.fill_ellipse(11, 15, 3, 4, shade(col, 1.3));
        c.fill_rect(3, 9, 6, 4, pal::GOLD);
        c.fill_rect(23, 9, 6, 4, pal::GOLD);
    }
}

void legs_item(Canvas& c, bool iron) {
    const Rgba col = iron ? pal::IRON : rgb(104, 76, 54);
    c.fill_rect(8, 4, 16, 6, col);
    c.fill_polygon({8, 9, 15, 9, 14, 29, 8, 29}, col);
    c.fill_polygon({17, 9, 24, 9, 24, 29, 18, 29}, col);
    c.fill_rect(8, 4, 16, 2, shade(col, 0.7));
    if (iron) {
        c.fill_ellipse(11, 17, 3, 2.5, shade(col, 1.3));
        c.fill_ellipse(21, 17, 3, 2.5, shade(col, 1.3));
    } else {
        c.line(10, 11, 10, 27, shade(col, 1.2));
        c.line(20, 11, 20, 27, shade(col, 1.2));
    }
}

void gloves(Canvas& c, bool iron) {
    const Rgba col = iron ? pal::IRON_LIGHT : pal::LEATHER_LIGHT;
    for (int side = 0; side < 2; ++side) {
        const double ox = side == 0 ? 4 : 16;
        c.fill_rounded_rect(static_cast<int>(ox), 12, 11, 12, 3, col);
        for (int f = 0; f < 4; ++f) {
            // Finger offsets 1, 3, 6 and 8 come from f * 2 plus one extra after the second finger.
            // The outer two start 2 rows lower than the middle two.
            c.fill_rect(static_cast<int>(ox) + 1 + f * 2 + (f > 1 ? 1 : 0), 6 + (f == 0 || f == 3 ? 2 : 0), 2, 8, col);
        }
        // A darker cuff across the bottom of each glove.
        c.fill_rect(static_cast<int>(ox), 22, 11, 5, shade(col, 0.75));
    }
}

void boots(Canvas& c, bool iron) {
    const Rgba col = iron ? pal::IRON : rgb(96, 62, 40);
    c.fill_rect(7, 4, 9, 20, col);
    c.fill_rounded_rect(7, 20, 20, 8, 3, col);
    c.fill_rect(6, 4, 11, 3, shade(col, 1.25));
    c.fill_rect(7, 27, 20, 2, shade(col, 0.6));
}

void ring(Canvas& c, Rgba band, Rgba gem) {
    // A band: the annulus between radii 5.5 and 9 (the hole stays transparent).
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            // Measured from pixel centres about (16, 19). The 1.1 factor on y makes the band
            // slightly shorter than it is wide.
            const double d = std::hypot(x + 0.5 - 16, (y + 0.5 - 19) * 1.1);
            if (d <= 9 && d >= 5.5) {
                c.set(x, y, band);
            }
        }
    }
    c.fill_ellipse(12, 14, 2, 1.2, shade(band, 1.4));
    // A gem is drawn only when its colour has non-zero alpha. copper_ring passes Rgba{} for its
    // gem.
    if (gem.a > 0) {
        c.fill_polygon({16, 5, 21, 10, 16, 14, 11, 10}, gem);
        c.fill_polygon({16, 5, 16, 14, 11, 10}, shade(gem, 1.3));
    }
}

void amulet(Canvas& c, Rgba pendant, bool bone) {
    // One pixel per step along a lower half-ellipse, hanging the chain from near the top edge down
    // to about row 18.
    for (double a = 0.15; a < M_PI - 0.15; a += 0.05) {
        c.set(static_cast<int>(16 + std::cos(a) * 11), static_cast<int>(4 + std::sin(a) * 14), pal::GOLD_LIGHT);
    }
    // A bone pendant ignores the pendant colour.
    if (bone) {
        c.fill_polygon({16, 16, 20, 22, 16, 30, 12, 22}, rgb(232, 222, 196));
        c.line(16, 18, 16, 27, rgb(180, 170, 140));
    } else {
        c.fill_circle(16, 22, 6, pal::GOLD);
        c.fill_circle(16, 22, 4, pendant);
        c.fill_circle(15, 21, 1.5, shade(pendant, 1.5));
    }
}

void potion(Canvas& c, Rgba liquid, bool big) {
    const double r = big ? 9.5 : 8;
    c.fill_rect(13, 4, 6, 7, rgb(200, 220, 226));
    c.fill_rect(12, 3, 8, 3, pal::WOOD_LIGHT);
    // Glass bulb. The liquid disc is 1.5 px smaller and 1 px lower, leaving a rim of glass. A
    // glass band at rows 14 to 16 is then drawn over the liquid's top.
    c.fill_circle(16, 20, r, rgb(200, 220, 226));
    c.fill_circle(16, 21, r - 1.5, liquid);
    c.fill_rect(8, 14, 16, 3, rgb(200, 220, 226));
    c.fill_ellipse(12.5, 17, 2, 3, with_alpha(rgb(255, 255, 255), 200));
    c.fill_circle(19, 24, 1.5, shade(liquid, 1.4));
}

void material(Canvas& c, int kind) {
    switch (kind) {
        case 0:  // slime gel
            c.fill_ellipse(16, 21, 11, 8, rgb(110, 200, 90));
            c.fill_ellipse(16, 15, 6, 6, rgb(110, 200, 90));
            c.fill_ellipse(13, 14, 2, 3, rgb(210, 250, 190));
            break;
        case 1:  // goblin ear
            c.fill_polygon({6, 24, 26, 6, 22, 20, 12, 27}, rgb(120, 160, 70));
            c.fill_polygon({10, 23, 22, 11, 18, 20}, rgb(190, 120, 110));
            break;
        case 2:  // bone
            c.fill_capsule(9, 23, 23, 9, 2.2, rgb(232, 222, 196));
            for (auto [x, y] : {std::pair<double, double>{7, 22}, {10, 26}, {22, 6}, {26, 10}}) {
                c.fill_circle(x, y, 3.0, rgb(232, 222, 196));
            }
            break;
        case 3:  // wolf pelt
            c.fill_polygon({5, 10, 12, 5, 22, 6, 28, 11, 26, 26, 18, 29, 8, 26, 4, 18}, rgb(120, 118, 126));
            c.fill_polygon({10, 12, 20, 10, 24, 18, 16, 24, 9, 20}, rgb(170, 168, 176));
            break;
        case 4:  // iron ore
            c.fill_polygon({6, 20, 10, 10, 20, 7, 27, 14, 25, 25, 14, 28}, pal::STONE);
            c.fill_circle(13, 15, 2.5, pal::IRON_LIGHT);
            c.fill_circle(20, 20, 2, rgb(196, 120, 80));
            c.fill_circle(18, 12, 1.5, pal::IRON_LIGHT);
            break;
        // Every kind not matched above, 5 included, paints the tusk.
        default:  // ogre tusk
            // Stamps discs along a rising curve. The radius tapers from 4.0 at t = 0 to 1.2 at t =
            // 1 (3.5 * 0.2 + 0.5).
            for (double t = 0; t <= 1.0; t += 0.02) {
                const double x = 6 + t * 20;
                const double y = 26 - std::sin(t * M_PI * 0.8) * 16 + t * 4;
                c.fill_circle(x, y, 3.5 * (1.0 - t * 0.8) + 0.5, rgb(236, 226, 200));
            }
            break;
    }
}

// The order of this list is the order of item_icon_names() and of file writing. Each call builds a
// new vector of lambdas.
std::vector<Icon> icons() {
    return {
        {"iron_sword", [](Canvas& c) { blade_weapon(c, pal::IRON_LIGHT, pal::IRON, pal::LEATHER, 24, 1.8, false); }},
        {"steel_sword", [](Canvas& c) { blade_weapon(c, pal::STEEL_SHINE, pal::IRON_LIGHT, pal::WOOD_DARK, 26, 1.8, true); }},
        {"knight_sword", [](Canvas& c) { blade_weapon(c, pal::STEEL_SHINE, pal::GOLD, pal::CRIMSON, 27, 2.2, true); }},
        {"hand_axe", [](Canvas& c) { axe(c, pal::IRON_LIGHT, 0); }},
        {"battle_axe", [](Canvas& c) { axe(c, pal::STEEL_SHINE, 2.5); }},
        {"rusty_dagger", [](Canvas& c) { blade_weapon(c, rgb(170, 120, 90), pal::IRON_DARK, pal::LEATHER, 16, 1.6, false); }},
        {"steel_dagger", [](Canvas& c) { blade_weapon(c, pal::STEEL_SHINE, pal::GOLD, pal::WOOD_DARK, 17, 1.6, false); }},
        {"short_bow", [](Canvas& c) { bow(c, pal::WOOD_LIGHT, false); }},
        {"long_bow", [](Canvas& c) { bow(c, pal::WOOD, true); }},
        {"oak_staff", [](Canvas& c) { staff(c, pal::LEAF_LIGHT, false); }},
        {"arcane_staff", [](Canvas& c) { staff(c, pal::ARCANE, true); }},
        {"leather_cap", [](Canvas& c) { helm(c, 0); }},
        {"iron_helm", [](Canvas& c) { helm(c, 1); }},
        {"knight_helm", [](Canvas& c) { helm(c, 2); }},
        {"leather_armor", [](Canvas& c) { chest(c, 0); }},
        {"chainmail", [](Canvas& c) { chest(c, 1); }},
        {"plate_armor", [](Canvas& c) { chest(c, 2); }},
        {"leather_pants", [](Canvas& c) { legs_item(c, false); }},
        {"iron_greaves", [](Canvas& c) { legs_item(c, true); }},
        {"leather_gloves", [](Canvas& c) { gloves(c, false); }},
        {"iron_gauntlets", [](Canvas& c) { gloves(c, true); }},
        {"leather_boots", [](Canvas& c) { boots(c, false); }},
        {"iron_boots", [](Canvas& c) { boots(c, true); }},
        {"copper_ring", [](Canvas& c) { ring(c, rgb(196, 120, 70), Rgba{}); }},
        {"silver_ring", [](Canvas& c) { ring(c, pal::IRON_LIGHT, pal::ARCANE); }},
        {"ruby_ring", [](Canvas& c) { ring(c, pal::GOLD, pal::CRIMSON_LIGHT); }},
        {"bone_amulet", [](Canvas& c) { amulet(c, Rgba{}, true); }},
        {"sapphire_amulet", [](Canvas& c) { amulet(c, pal::ROYAL_LIGHT, false); }},
        {"health_potion", [](Canvas& c) { potion(c, pal::CRIMSON, false); }},
        {"greater_health_potion", [](Canvas& c) { potion(c, pal::CRIMSON_LIGHT, true); }},
        {"mana_potion", [](Canvas& c) { potion(c, pal::ROYAL_LIGHT, false); }},
        {"slime_gel", [](Canvas& c) { material(c, 0); }},
        {"goblin_ear", [](Canvas& c) { material(c, 1); }},
        {"bone", [](Canvas& c) { material(c, 2); }},
        {"wolf_pelt", [](Canvas& c) { material(c, 3); }},
        {"iron_ore", [](Canvas& c) { material(c, 4); }},
        {"ogre_tusk", [](Canvas& c) { material(c, 5); }},
    };
}

// Shading pass: darkens the lower right edge of every shape and outlines it.
Canvas finish(const Canvas& art) {
    // Reads neighbours from the untouched art while writing into the copy c, so shading already
    // applied never changes another pixel's decision.
    Canvas c = art;
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            const Rgba p = art.get(x, y);
            if (p.a == 0) {
                continue;
            }
            // An empty lower-right neighbour darkens to 0.7. Only if that test fails does an empty
            // upper-left neighbour brighten to 1.18, so a one-pixel speck is only darkened.
            if (art.get(x + 1, y + 1).a == 0) {
                c.set(x, y, shade(p, 0.7));
            } else if (art.get(x - 1, y - 1).a == 0) {
                c.set(x, y, shade(p, 1.18));
            }
        }
    }
    c.outline(pal::OUTLINE);
    // Nearest scaling makes each 32 px pixel a 2 by 2 block in the 64 px icon.
    return c.scaled_nearest(S * 2, S * 2);
}

}  // namespace

// Builds the whole icon table only to read its names, in generation order.
std::vector<std::string> item_icon_names() {
    std::vector<std::string> names;
    for (const Icon& i : icons()) {
        names.emplace_back(i.name);
    }
    return names;
}

void generate_item_icons(AssetWriter& out) {
    for (const Icon& i : icons()) {
        // A fresh canvas per icon, so nothing painted carries over between icons.
        Canvas art(S, S);
        i.paint(art);
        out.png(std::string("images/items/") + i.name + ".png", finish(art));
    }
}

}  // namespace vd::gen
