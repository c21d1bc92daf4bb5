/*
 * Paints the terrain and decor tilesets into Canvases. Each public function sizes a sheet from its
 * tile and column counts, maps a tile id to the top-left pixel of its cell with a local at lambda,
 * and calls the file-local painters with that offset. Painters that span several cells, or whose
 * pixels get an outline, paint into their own Canvas first; that canvas is outlined when needed
 * and then drawn, or cropped, onto the sheet. All variation comes from hash01 and Random with
 * constant seeds.
 */
#include "tile_art.h"

#include <cmath>
#include <tuple>
#include <utility>

#include "noise.h"
#include "palette.h"

namespace vd::gen {

namespace {

// Earth: speckled soil with pebbles; depth darkens it.
void soil(Canvas& c, int ox, int oy, double depth, int seed) {
    // depth is the weight mix gets between SOIL and SOIL_DARK; callers pass 0 for grass, 0.15 to
    // 0.3 for dirt and roots, and up to 0.8 for bedrock.
    const Rgba base = mix(pal::SOIL, pal::SOIL_DARK, depth);
    for (int y = 0; y < TILE; ++y) {
        for (int x = 0; x < TILE; ++x) {
            // A per-pixel hash of position and seed picks the speckle, so tiles with different
            // seeds differ while each keeps its own pattern.
            const double n = hash01(x, y, seed);
            Rgba col = base;
            if (n < 0.12) {
                col = shade(base, 0.82);
            } else if (n > 0.93) {
                col = shade(base, 1.12);
            }
            c.set(ox + x, oy + y, col);
        }
    }
    // Pebbles use their own stream derived from the seed (seed 6 gives 193), independent of the
    // speckle hash.
    Random rnd(static_cast<std::uint32_t>(seed * 31 + 7));
    for (int i = 0; i < 5; ++i) {
        // Offsetting by 3 and drawing below TILE - 6 keeps each pebble centre 3 pixels inside the
        // tile edges.
        const int px = 3 + rnd.below(TILE - 6);
        const int py = 3 + rnd.below(TILE - 6);
        const double r = 1.2 + rnd.uniform() * 1.6;
        // Each pebble is a darker shadow ellipse, a stone body raised 0.3 pixels, and one
        // highlight pixel above the centre; deeper soil mixes more base into the stone and dims
        // the highlight.
        c.fill_ellipse(ox + px + 0.5, oy + py + 0.5, r + 0.8, r * 0.8 + 0.6, shade(base, 0.7));
        c.fill_ellipse(ox + px + 0.5, oy + py + 0.2, r, r * 0.7, mix(pal::STONE, base, 0.3 + depth * 0.3));
        c.set(ox + px, oy + py - 1, shade(pal::STONE_LIGHT, 1.0 - depth * 0.3));
    }
}

void grass_top(Canvas& c, int ox, int oy, int seed, bool left_edge, bool right_edge) {
    soil(c, ox, oy, 0.0, seed);
    for (int x = 0; x < TILE; ++x) {
        // Turf band with an uneven lower edge and blades above the band's top.
        const int depth = 7 + static_cast<int>(hash01(x / 3, 1, seed) * 4);
        for (int y = 0; y < depth; ++y) {
            // Rows 0 and 1 are lightest, rows 2 to 4 mid, the rest dark, so the turf shades
            // downward.
            Rgba g = y < 2 ? pal::LEAF_LIGHT : (y < 5 ? pal::LEAF : pal::FOREST);
            if (hash01(x, y, seed + 3) < 0.15) {
                g = shade(g, 0.85);
            }
            c.set(ox + x, oy + y, g);
        }
        // One darker row right under the turf marks where it meets the soil.
        c.set(ox + x, oy + depth, shade(pal::FOREST, 0.7));
        // Blades: transparent above the turf except where a blade stands.
    }
    for (int x = 0; x < TILE; ++x) {
        // Row 0 gets scattered light pixels as blade tips; 9 is only a different hash input from
        // the turf's.
        if (hash01(x, 9, seed) < 0.18) {
            c.set(ox + x, oy + 0, pal::LEAF_LIGHT);
        }
    }
    // End tiles get a dark 2-pixel border over the turf rows (0 to 8) and a 1-pixel soil-coloured
    // one below, so the end of a grass run reads as a cut bank.
    if (left_edge) {
        for (int y = 0; y < TILE; ++y) {
            const int w = y < 9 ? 2 : 1;
            c.fill_rect(ox, oy + y, w, 1, y < 9 ? shade(pal::FOREST, 0.7) : shade(pal::SOIL, 0.6));
        }
    }
    if (right_edge) {
        for (int y = 0; y < TILE; ++y) {
            const int w = y < 9 ? 2 : 1;
            c.fill_rect(ox + TILE - w, oy + y, w, 1, y < 9 ? shade(pal::FOREST, 0.7) : shade(pal::SOIL, 0.6));
        }
    }
}

void stone_block(Canvas& c, int ox, int oy, int seed, bool top) {
    // STONE_DARK is left showing as mortar: bricks only cover x and y 1 to 14 of each 16-pixel
    // cell.
    c.fill_rect(ox, oy, TILE, TILE, pal::STONE_DARK);
    // Two courses of bricks, offset.
    for (int row = 0; row < 2; ++row) {
        // The second course shifts by 8, and b starts at -1 so the brick straddling the left edge
        // is drawn; pixels outside the tile are skipped. E.g. row 1, b = -1 gives bx = ox - 8,
        // whose columns ox - 7 to ox + 6 are clipped to ox to ox + 6.
        const int off = row == 0 ? 0 : 8;
        for (int b = -1; b < 2; ++b) {
            const int bx = ox + off + b * 16;
            const int by = oy + row * 16;
            // A brick's tone hashes its index and course with the seed, reaching at most halfway
            // from STONE to STONE_LIGHT.
            const Rgba tone = mix(pal::STONE, pal::STONE_LIGHT, hash01(b + row * 5, seed, seed) * 0.5);
            for (int y = 1; y < 15; ++y) {
                for (int x = 1; x < 15; ++x) {
                    const int px = bx + x;
                    if (px < ox || px >= ox + TILE) {
                        continue;
                    }
                    Rgba col = tone;
                    // Top and left edges of a brick are lit, bottom and right shaded, for light
                    // from the upper left; interior pixels with hash below 0.1 get a darker speck.
                    if (y == 1 || x == 1) {
                        col = shade(tone, 1.15);
                    } else if (y == 14 || x == 14) {
                        col = shade(tone, 0.75);
                    } else if (hash01(px, by + y, seed) < 0.1) {
                        col = shade(tone, 0.88);
                    }
                    c.set(px, by + y, col);
                }
            }
        }
    }
    if (top) {
        for (int x = 0; x < TILE; ++x) {
            // The moss cap is 2 to 4 rows deep, its depth changing every 2 columns.
            const int moss = 2 + static_cast<int>(hash01(x / 2, 4, seed) * 3);
            for (int y = 0; y < moss; ++y) {
                c.set(ox + x, oy + y, y == 0 ? pal::LEAF_LIGHT : pal::LEAF);
            }
        }
    }
}

void platform(Canvas& c, int ox, int oy, bool wood, bool left, bool right) {
    const Rgba top = wood ? pal::WOOD_LIGHT : pal::STONE_LIGHT;
    const Rgba body = wood ? pal::WOOD : pal::STONE;
    // Only the top thick rows are painted (wood 14, stone 20); the rows below are left as they
    // were.
    const int thick = wood ? 14 : 20;
    for (int y = 0; y < thick; ++y) {
        for (int x = 0; x < TILE; ++x) {
            // On an end tile the bottom 5 rows of the outer 3 columns are skipped to bevel the
            // underside; for stone, thick 20 skips y 15 to 19.
            const int inset = (left && x < 3 && y > thick - 6) || (right && x > TILE - 4 && y > thick - 6) ? 1 : 0;
            if (inset) {
                continue;
            }
            Rgba col = y < 3 ? top : body;
            // Wood gets a plank seam at x 15 and 31; stone gets joints at x 0 and 16 and a course
            // line at y 9.
            if (wood && (x % 16 == 15)) {
                col = pal::WOOD_DARK;
            }
            if (!wood && (x % 16 == 0 || y == 9)) {
                col = shade(body, 0.78);
            }
            // Checked after the seams so the bottom row stays the darkest across its full width.
            if (y == thick - 1) {
                col = shade(body, 0.6);
            }
            c.set(ox + x, oy + y, col);
        }
    }
    if (!wood) {
        for (int x = 0; x < TILE; ++x) {
            c.set(ox + x, oy, pal::LEAF_LIGHT);
            // The fixed seed 77 gives every stone platform tile the same grass fringe, so adjacent
            // pieces line up.
            if (hash01(x, 2, 77) < 0.5) {
                c.set(ox + x, oy + 1, pal::LEAF);
            }
        }
    } else {
        // Two iron nail heads, 20 pixels apart.
        c.fill_rect(ox + 4, oy + 5, 2, 2, pal::IRON_LIGHT);
        c.fill_rect(ox + 24, oy + 5, 2, 2, pal::IRON_LIGHT);
    }
    if (left) {
        // The dark side runs for thick - 5 rows, stopping exactly where the bevel begins.
        c.fill_rect(ox, oy, 1, thick - 5, shade(body, 0.6));
    }
    if (right) {
        c.fill_rect(ox + TILE - 1, oy, 1, thick - 5, shade(body, 0.6));
    }
    // Underside hanging roots / supports.
    if (!wood) {
        // Roots hang at x 4, 13, 22 and 31 with lengths 3 + x % 4, i.e. 3, 4, 5 and 6 pixels,
        // below the ledge.
        for (int x = 4; x < TILE; x += 9) {
            c.fill_rect(ox + x, oy + thick, 1, 3 + (x % 4), pal::SOIL_DARK);
        }
    }
}

void crate(Canvas& c, int ox, int oy) {
    // A dark box with a light face; the 3-pixel dashes below step one down and one right to form a
    // diagonal brace, and the frame drawn last covers its ends.
    c.fill_rect(ox + 1, oy + 1, 30, 31, pal::WOOD_DARK);
    c.fill_rect(ox + 3, oy + 3, 26, 27, pal::WOOD_LIGHT);
    for (int i = 0; i < 26; ++i) {
        c.fill_rect(ox + 3 + i, oy + 3 + i, 3, 1, pal::WOOD);
    }
    c.frame_rect(ox + 3, oy + 3, 26, 27, pal::WOOD, 2);
}

// ----- decor -----

void blade_tuft(Canvas& c, int ox, int oy, int seed, Rgba tint) {
    // Nine blades rise from the bottom row, each 6 to 17 pixels tall leaning up to 3 pixels either
    // way, with a shorter shaded twin one pixel to the right; colour cycles light, mid, dark by
    // index and is mixed with tint at 0.15.
    Random rnd(static_cast<std::uint32_t>(seed));
    for (int i = 0; i < 9; ++i) {
        const double x = 4 + rnd.uniform() * 24;
        const double h = 6 + rnd.uniform() * 11;
        const double lean = (rnd.uniform() - 0.5) * 6;
        const Rgba col = i % 3 == 0 ? pal::LEAF_LIGHT : (i % 3 == 1 ? pal::LEAF : pal::FOREST);
        c.line(ox + static_cast<int>(x), oy + TILE - 1, ox + static_cast<int>(x + lean), oy + TILE - 1 - static_cast<int>(h),
               mix(col, tint, 0.15));
        c.line(ox + static_cast<int>(x) + 1, oy + TILE - 1, ox + static_cast<int>(x + lean) + 1,
               oy + TILE - 1 - static_cast<int>(h * 0.7), shade(col, 0.85));
    }
}

void flowers(Canvas& c, int ox, int oy, Rgba petal, int seed) {
    blade_tuft(c, ox, oy, seed, pal::LEAF);
    // A second stream (seed + 1) places the flowers, so they do not follow the blade positions.
    Random rnd(static_cast<std::uint32_t>(seed + 1));
    for (int i = 0; i < 4; ++i) {
        const int x = ox + 5 + rnd.below(22);
        // Flower heads sit 14 to 23 pixels down; each gets a stem to the bottom row, a petal disc
        // and a gold centre pixel.
        const int y = oy + 14 + rnd.below(10);
        c.line(x, y, x, oy + TILE - 1, pal::FOREST);
        c.fill_circle(x + 0.5, y + 0.5, 2.0, petal);
        c.set(x, y, pal::GOLD_LIGHT);
    }
}

void mushroom(Canvas& c, int ox, int oy) {
    c.fill_rect(ox + 13, oy + 22, 6, 10, rgb(232, 220, 196));
    c.fill_ellipse(ox + 16, oy + 22, 10, 6, pal::CRIMSON);
    c.fill_ellipse(ox + 15, oy + 20, 7, 3, pal::CRIMSON_LIGHT);
    c.fill_circle(ox + 11, oy + 20, 1.5, rgb(250, 240, 230));
    c.fill_circle(ox + 19, oy + 19, 1.3, rgb(250, 240, 230));
    c.fill_rect(ox + 6, oy + 28, 5, 4, rgb(220, 206, 180));
    c.fill_ellipse(ox + 8.5, oy + 28, 4, 2.5, pal::CRIMSON);
    // outline works over the whole canvas it is called on, which is why the decor sheet paints the
    // mushroom into its own tile-sized canvas first.
    c.outline(pal::OUTLINE);
}

void rock(Canvas& c, int ox, int oy) {
    // A private canvas lets outline trace only the rock before it is drawn at the offset.
    Canvas r(TILE, TILE);
    r.fill_ellipse(16, 25, 12, 7, pal::STONE);
    r.fill_rect(4, 25, 24, 7, pal::STONE);
    r.fill_ellipse(14, 23, 8, 4.5, pal::STONE_LIGHT);
    r.fill_ellipse(12, 22, 3.5, 1.8, pal::STONE_PALE);
    r.fill_rect(5, 30, 22, 2, pal::STONE_DARK);
    r.fill_ellipse(25, 28, 4, 3, pal::STONE_DARK);
    r.outline(pal::OUTLINE);
    c.draw(r, ox, oy);
}

void bush(Canvas& c, int ox, int oy, bool left_half) {
    // A bush two tiles wide: each half paints its own part of one big mound.
    const double cx = left_half ? 32 : 0;
    for (int i = 0; i < 3; ++i) {
        // Three layers of radius 16, 12 and 8 with centres at y 17.6, 23.2 and 28.8, each lighter
        // and narrower than the last.
        const double r = 16 - i * 4;
        c.fill_ellipse(ox + cx, oy + 32 - r * 0.9 + i * 2, r + 8, r, i == 0 ? pal::FOREST : (i == 1 ? pal::LEAF : pal::LEAF_LIGHT));
    }
    // Fixed seeds 5 and 6 give each half its own 20 dark speckles.
    Random rnd(left_half ? 5u : 6u);
    for (int i = 0; i < 20; ++i) {
        c.set(ox + rnd.below(32), oy + 10 + rnd.below(20), pal::FOREST_DARK);
    }
}

void tree(Canvas& c, int ox, int oy) {
    // Trunk with roots in the bottom middle tile, canopy over the rest (96 by 160).
    const Rgba bark = pal::WOOD;
    // The trunk tapers from 16 pixels wide at the base (x 40 to 56) to 12 at y 70; the two
    // triangles add roots.
    c.fill_polygon({ox + 40.0, oy + 160.0, ox + 56.0, oy + 160.0, ox + 54.0, oy + 70.0, ox + 42.0, oy + 70.0}, bark);
    c.fill_polygon({ox + 30.0, oy + 160.0, ox + 42.0, oy + 150.0, ox + 44.0, oy + 160.0}, bark);
    c.fill_polygon({ox + 66.0, oy + 160.0, ox + 54.0, oy + 150.0, ox + 52.0, oy + 160.0}, bark);
    for (int y = 72; y < 160; y += 5) {
        c.fill_rect(ox + 46 + (y % 3), oy + y, 1, 3, pal::WOOD_DARK);
    }
    c.fill_rect(ox + 43, oy + 72, 2, 88, pal::WOOD_LIGHT);
    // Canopy: clustered leaf blobs with light from the upper left.
    struct Blob {
        double x, y, r;
    };
    // Each layer is drawn over all blobs before the next, so every lighter layer covers every
    // darker one: a shadow offset 2 down, the body, a lit patch toward the upper left, then a
    // small highlight.
    const Blob blobs[] = {{48, 48, 30}, {24, 60, 20}, {72, 60, 20}, {34, 30, 20}, {62, 28, 21}, {48, 16, 16}, {20, 44, 15}, {78, 42, 15}};
    for (const Blob& b : blobs) {
        c.fill_circle(ox + b.x, oy + b.y + 2, b.r, pal::FOREST_DARK);
    }
    for (const Blob& b : blobs) {
        c.fill_circle(ox + b.x, oy + b.y, b.r - 2, pal::FOREST);
    }
    for (const Blob& b : blobs) {
        c.fill_circle(ox + b.x - b.r * 0.25, oy + b.y - b.r * 0.3, b.r * 0.55, pal::LEAF);
    }
    for (const Blob& b : blobs) {
        c.fill_circle(ox + b.x - b.r * 0.35, oy + b.y - b.r * 0.45, b.r * 0.25, pal::LEAF_LIGHT);
    }
    Random rnd(99);
    for (int i = 0; i < 140; ++i) {
        const int x = rnd.below(96);
        const int y = rnd.below(90);
        // Only already painted pixels (alpha above 0) in the top 96 by 90 are recoloured, adding
        // leaf texture without spilling into empty canvas.
        if (c.get(ox + x, oy + y).a > 0) {
            c.set(ox + x, oy + y, rnd.uniform() < 0.5 ? pal::FOREST_DARK : pal::LEAF_LIGHT);
        }
    }
}

void pillar(Canvas& c, int ox, int oy) {
    // 32 by 128: a broken column.
    for (int y = 10; y < 128; ++y) {
        for (int x = 7; x < 25; ++x) {
            Rgba col = x < 10 ? pal::STONE_PALE : (x > 21 ? pal::STONE : pal::STONE_LIGHT);
            // Flutes fall at x 12, 17 and 22.
            if ((x - 7) % 5 == 0 && x > 9) {
                col = shade(col, 0.85);
            }
            c.set(ox + x, oy + y, col);
        }
    }
    // A jagged polygon over the shaft's top gives the broken end.
    c.fill_polygon({ox + 6.0, oy + 14.0, ox + 26.0, oy + 10.0, ox + 22.0, oy + 4.0, ox + 14.0, oy + 8.0, ox + 9.0, oy + 2.0}, pal::STONE_LIGHT);
    c.fill_rect(ox + 4, oy + 118, 24, 10, pal::STONE);
    c.fill_rect(ox + 4, oy + 118, 24, 2, pal::STONE_PALE);
    // Ivy pixels wander sideways with y % 7 and y % 5 every third row.
    for (int y = 40; y < 110; y += 3) {
        c.set(ox + 8 + (y % 7), oy + y, pal::LEAF);
        c.set(ox + 9 + (y % 5), oy + y + 1, pal::FOREST);
    }
}

void lantern(Canvas& c, int ox, int oy) {
    // Post (bottom tile) and lamp (tile above).
    c.fill_rect(ox + 14, oy + 32, 4, 32, pal::WOOD_DARK);
    c.fill_rect(ox + 15, oy + 32, 1, 32, pal::WOOD_LIGHT);
    c.fill_rect(ox + 10, oy + 60, 12, 4, pal::WOOD);
    c.fill_rect(ox + 14, oy + 18, 4, 14, pal::WOOD_DARK);
    c.fill_rect(ox + 10, oy + 14, 12, 3, pal::IRON_DARK);
    c.fill_rect(ox + 11, oy + 17, 10, 10, pal::GOLD_LIGHT);
    c.fill_rect(ox + 13, oy + 19, 6, 6, rgb(255, 246, 200));
    c.fill_rect(ox + 10, oy + 27, 12, 2, pal::IRON_DARK);
    // Translucent discs of radius 12, 10, 8 and 6 overlap, so the glow builds toward the lamp.
    for (int r = 12; r >= 6; r -= 2) {
        c.fill_circle(ox + 16, oy + 22, r, with_alpha(pal::GOLD_LIGHT, 18));
    }
}

}  // namespace

Canvas paint_terrain_tileset() {
    Canvas c(TERRAIN_COLUMNS * TILE, (TERRAIN_TILES / TERRAIN_COLUMNS) * TILE);
    // Ids map row-major: with 8 columns, id 10 sits at column 2, row 1.
    auto at = [](int id) { return std::pair<int, int>{(id % TERRAIN_COLUMNS) * TILE, (id / TERRAIN_COLUMNS) * TILE}; };
    auto [x, y] = at(T_GRASS_A);
    // Each tile gets its own seed so variants of the same kind differ.
    grass_top(c, x, y, 1, false, false);
    std::tie(x, y) = at(T_GRASS_B);
    grass_top(c, x, y, 2, false, false);
    std::tie(x, y) = at(T_GRASS_C);
    grass_top(c, x, y, 3, false, false);
    std::tie(x, y) = at(T_GRASS_LEFT);
    grass_top(c, x, y, 4, true, false);
    std::tie(x, y) = at(T_GRASS_RIGHT);
    grass_top(c, x, y, 5, false, true);
    std::tie(x, y) = at(T_DIRT_A);
    soil(c, x, y, 0.15, 6);
    std::tie(x, y) = at(T_DIRT_B);
    soil(c, x, y, 0.15, 7);
    std::tie(x, y) = at(T_DIRT_STONES);
    soil(c, x, y, 0.2, 8);
    std::tie(x, y) = at(T_DEEP_A);
    soil(c, x, y, 0.5, 9);
    std::tie(x, y) = at(T_DEEP_B);
    soil(c, x, y, 0.55, 10);
    std::tie(x, y) = at(T_BEDROCK);
    soil(c, x, y, 0.8, 11);
    std::tie(x, y) = at(T_DIRT_LEFT);
    soil(c, x, y, 0.15, 12);
    // Dirt edge tiles get a 2-pixel dark strip on their open side.
    c.fill_rect(x, y, 2, TILE, shade(pal::SOIL, 0.6));
    std::tie(x, y) = at(T_DIRT_RIGHT);
    soil(c, x, y, 0.15, 13);
    c.fill_rect(x + TILE - 2, y, 2, TILE, shade(pal::SOIL, 0.6));
    std::tie(x, y) = at(T_STONE_BLOCK);
    stone_block(c, x, y, 14, false);
    std::tie(x, y) = at(T_STONE_BLOCK_TOP);
    stone_block(c, x, y, 15, true);
    std::tie(x, y) = at(T_ROOTS);
    soil(c, x, y, 0.3, 16);
    for (int i = 0; i < 4; ++i) {
        // Each root is a dark and a light line one pixel apart, slanting from the top to y + 30.
        c.line(x + 3 + i * 8, y, x + 6 + i * 7, y + 30, pal::WOOD_DARK);
        c.line(x + 4 + i * 8, y, x + 7 + i * 7, y + 30, pal::WOOD);
    }
    std::tie(x, y) = at(T_PLAT_LEFT);
    platform(c, x, y, false, true, false);
    std::tie(x, y) = at(T_PLAT_MID);
    platform(c, x, y, false, false, false);
    std::tie(x, y) = at(T_PLAT_RIGHT);
    platform(c, x, y, false, false, true);
    std::tie(x, y) = at(T_WOOD_LEFT);
    platform(c, x, y, true, true, false);
    std::tie(x, y) = at(T_WOOD_MID);
    platform(c, x, y, true, false, false);
    std::tie(x, y) = at(T_WOOD_RIGHT);
    platform(c, x, y, true, false, true);
    std::tie(x, y) = at(T_PLAT_SINGLE);
    platform(c, x, y, false, true, true);
    std::tie(x, y) = at(T_CRATE);
    crate(c, x, y);
    std::tie(x, y) = at(T_BARRIER);
    // An invisible wall's marker tile (its layer is hidden in play).
    c.fill_rect(x, y, TILE, TILE, with_alpha(pal::CRIMSON, 120));
    c.frame_rect(x, y, TILE, TILE, pal::CRIMSON_LIGHT, 2);
    return c;
}

Canvas paint_decor_tileset() {
    Canvas c(DECOR_COLUMNS * TILE, (DECOR_TILES / DECOR_COLUMNS) * TILE);
    auto at = [](int id) { return std::pair<int, int>{(id % DECOR_COLUMNS) * TILE, (id / DECOR_COLUMNS) * TILE}; };
    auto [x, y] = at(D_TUFT_A);
    blade_tuft(c, x, y, 3, pal::LEAF);
    std::tie(x, y) = at(D_TUFT_B);
    blade_tuft(c, x, y, 8, pal::LEAF_LIGHT);
    std::tie(x, y) = at(D_FLOWERS_RED);
    flowers(c, x, y, pal::CRIMSON_LIGHT, 21);
    std::tie(x, y) = at(D_FLOWERS_BLUE);
    flowers(c, x, y, pal::ROYAL_LIGHT, 22);
    std::tie(x, y) = at(D_MUSHROOM);
    {
        Canvas m(TILE, TILE);
        mushroom(m, 0, 0);
        c.draw(m, x, y);
    }
    std::tie(x, y) = at(D_ROCK);
    rock(c, x, y);
    {
        // The two-tile canvas is drawn at D_BUSH_LEFT, so its right half lands in the next cell to
        // the right.
        Canvas b(2 * TILE, TILE);
        bush(b, 0, 0, true);
        bush(b, TILE, 0, false);
        b.outline(pal::OUTLINE);
        std::tie(x, y) = at(D_BUSH_LEFT);
        c.draw(b, x, y);
    }
    std::tie(x, y) = at(D_FENCE);
    c.fill_rect(x + 3, y + 8, 4, 24, pal::WOOD);
    c.fill_rect(x + 25, y + 8, 4, 24, pal::WOOD);
    c.fill_rect(x, y + 13, 32, 3, pal::WOOD_LIGHT);
    c.fill_rect(x, y + 22, 32, 3, pal::WOOD_LIGHT);
    std::tie(x, y) = at(D_SIGN);
    c.fill_rect(x + 14, y + 14, 4, 18, pal::WOOD_DARK);
    c.fill_rect(x + 4, y + 6, 24, 12, pal::WOOD_LIGHT);
    c.frame_rect(x + 4, y + 6, 24, 12, pal::WOOD_DARK);
    c.fill_polygon({x + 20.0, y + 10.0, x + 25.0, y + 12.0, x + 20.0, y + 14.0}, pal::WOOD_DARK);
    c.fill_rect(x + 8, y + 11, 12, 2, pal::WOOD_DARK);
    {
        Canvas l(TILE, 2 * TILE);
        lantern(l, 0, 0);
        std::tie(x, y) = at(D_LANTERN_TOP);
        // The lantern is split into two cropped cells, placed at their own ids.
        c.draw(l.crop(0, 0, TILE, TILE), x, y);
        std::tie(x, y) = at(D_LANTERN_POST);
        c.draw(l.crop(0, TILE, TILE, TILE), x, y);
    }
    std::tie(x, y) = at(D_BARREL);
    c.fill_rounded_rect(x + 6, y + 6, 20, 26, 5, pal::WOOD);
    c.fill_rect(x + 6, y + 11, 20, 2, pal::IRON_DARK);
    c.fill_rect(x + 6, y + 25, 20, 2, pal::IRON_DARK);
    c.fill_rect(x + 10, y + 7, 2, 24, pal::WOOD_LIGHT);
    std::tie(x, y) = at(D_FERN);
    for (int i = 0; i < 7; ++i) {
        // Seven fronds fan from 0.15 pi to 0.87 pi in 0.12 pi steps, each 15 pixels long from the
        // base at (16, 31).
        const double a = M_PI * (0.15 + i * 0.12);
        c.line(x + 16, y + 31, x + 16 - static_cast<int>(std::cos(a) * 15), y + 31 - static_cast<int>(std::sin(a) * 15),
               i % 2 ? pal::LEAF : pal::LEAF_LIGHT);
    }
    std::tie(x, y) = at(D_STUMP);
    c.fill_rect(x + 8, y + 18, 16, 14, pal::WOOD);
    c.fill_ellipse(x + 16, y + 18, 8, 3, pal::WOOD_LIGHT);
    c.fill_ellipse(x + 16, y + 18, 4, 1.5, pal::WOOD);
    std::tie(x, y) = at(D_CRYSTAL);
    c.fill_polygon({x + 16.0, y + 6.0, x + 22.0, y + 20.0, x + 16.0, y + 31.0, x + 10.0, y + 20.0}, pal::ARCANE);
    c.fill_polygon({x + 16.0, y + 6.0, x + 16.0, y + 31.0, x + 10.0, y + 20.0}, shade(pal::ARCANE, 1.25));
    c.fill_polygon({x + 24.0, y + 18.0, x + 28.0, y + 26.0, x + 24.0, y + 31.0, x + 21.0, y + 26.0}, pal::ARCANE_DEEP);
    {
        // The tree canvas is 3 by 5 cells and the pillar 1 by 4, so each covers a block of cells
        // right of and below its id.
        Canvas t(3 * TILE, 5 * TILE);
        tree(t, 0, 0);
        t.outline(pal::OUTLINE);
        std::tie(x, y) = at(D_TREE);
        c.draw(t, x, y);
    }
    {
        Canvas p(TILE, 4 * TILE);
        pillar(p, 0, 0);
        p.outline(pal::OUTLINE);
        std::tie(x, y) = at(D_PILLAR);
        c.draw(p, x, y);
    }
    std::tie(x, y) = at(D_VINE_TOP);
    for (int i = 0; i < 4; ++i) {
        // Four strands of 64, 55, 46 and 37 rows, so the longer ones run past this cell into the
        // one below.
        for (int yy = 0; yy < 64 - i * 9; ++yy) {
            const int vx = x + 5 + i * 7 + static_cast<int>(std::sin(yy * 0.3 + i) * 1.5);
            c.set(vx, y + yy, yy % 6 < 3 ? pal::LEAF : pal::FOREST);
            if (yy % 7 == 0) {
                c.set(vx + 1, y + yy, pal::LEAF_LIGHT);
            }
        }
    }
    return c;
}

}  // namespace vd::gen
