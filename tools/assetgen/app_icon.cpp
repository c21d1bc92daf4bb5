/*
 * Paints the application icon once at the master size on several canvases and writes it at each
 * size in APP_ICON_SIZES. paint_master fills a rounded tile with a sky gradient through a mask,
 * blends the moon and hills inside that same mask, then draws an outlined sword over everything.
 * Only the 256 px file goes on the contact sheet.
 */
#include "app_icon.h"

#include <string>

namespace vd::gen {

namespace {

constexpr int MASTER = 256;

// Drawn once at 256 px; the smaller sizes are box-filtered from it.
Canvas paint_master() {
    Canvas tile(MASTER, MASTER);
    Canvas sky(MASTER, MASTER);
    sky.vertical_gradient(0, 0, MASTER, MASTER, rgb(38, 30, 84), rgb(112, 58, 96));
    Canvas mask(MASTER, MASTER);
    mask.fill_rounded_rect(8, 8, MASTER - 16, MASTER - 16, 44, rgb(255, 255, 255));
    for (int y = 0; y < MASTER; ++y) {
        for (int x = 0; x < MASTER; ++x) {
            // Sky is copied only where the mask is drawn, leaving the 8 px margin and rounded
            // corners as the tile started.
            if (mask.get(x, y).a) tile.set(x, y, sky.get(x, y));
        }
    }
    // The moon and the hill, kept inside the tile by the same mask.
    Canvas scene(MASTER, MASTER);
    auto within = [](int x, int y, double cx, double cy, double r) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        return dx * dx + dy * dy <= r * r;
    };
    for (int y = 30; y < 120; ++y) {
        for (int x = 130; x < 220; ++x) {
            // A crescent: pixels inside the radius-34 circle at (176, 78) but outside the
            // radius-30 circle at (192, 68); the loop bounds 130 to 219 and 30 to 119 cover the
            // first circle's 176 ± 34 by 78 ± 34 box.
            if (within(x, y, 176, 78, 34) && !within(x, y, 192, 68, 30)) scene.set(x, y, rgb(250, 236, 190));
        }
    }
    // Both hills are centred below the 256 px edge, so only their tops show.
    scene.fill_ellipse(90, 262, 170, 82, rgb(34, 70, 52));
    scene.fill_ellipse(220, 270, 120, 70, rgb(26, 54, 42));
    for (int y = 0; y < MASTER; ++y) {
        for (int x = 0; x < MASTER; ++x) {
            if (mask.get(x, y).a) tile.blend(x, y, scene.get(x, y));
        }
    }
    // The sword, point up, leaning right: blade, fuller, guard, grip and pommel.
    Canvas sword(MASTER, MASTER);
    sword.fill_polygon({150, 36, 171, 27, 168, 54, 96, 160, 78, 142}, rgb(214, 222, 232));
    sword.fill_polygon({160, 44, 164, 48, 90, 152, 86, 148}, rgb(150, 162, 182));
    sword.fill_capsule(62, 126, 112, 176, 9, rgb(222, 176, 64));
    sword.fill_capsule(84, 154, 58, 180, 8, rgb(112, 66, 38));
    sword.fill_circle(52, 186, 12, rgb(222, 176, 64));
    sword.outline(rgb(20, 16, 30));
    tile.draw(sword, 0, 0);
    return tile;
}

}  // namespace

void generate_app_icons(AssetWriter& out) {
    const Canvas master = paint_master();
    for (int size : APP_ICON_SIZES) {
        const std::string side = std::to_string(size);
        // The master size reuses the master unchanged; every other size is downscaled from it.
        const Canvas icon = size == MASTER ? master : master.scaled_smooth(size, size);
        out.png("icons/hicolor/" + side + "x" + side + "/apps/valdrenn.png", icon, false, size == MASTER);
    }
}

}  // namespace vd::gen
