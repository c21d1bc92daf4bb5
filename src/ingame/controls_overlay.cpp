/*
 * Renders the controls help panel: one row per input action with its label, bound keys and pad
 * buttons, under a "Controls" title, centred on the screen. draw computes a key from the screen
 * size and the bindings' text and calls build only when that key differs from the last one, so the
 * panel surface is rebuilt after a resize or a rebinding and reused otherwise. The position of the
 * last draw is kept for panel_rect.
 */
#include "ingame/controls_overlay.h"

#include "core/config.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "input/key_bindings.h"

#include <algorithm>
#include <vector>

namespace vd {

void ControlsOverlay::build(int screen_w, int screen_h, const KeyBindings& bindings, const std::string& key) {
    // The font follows the screen height, e.g. 760 pixels gives size 20, kept within 12..30 on
    // very small or very large windows.
    const int size = std::clamp(screen_h / 38, 12, 30);
    const Font font = Font::system(config().FONT_NAME, size);
    const Font title_font = Font::system(config().FONT_NAME, size * 3 / 2);
    const int row_h = font.height() + size / 3;
    const int margin = size;
    const int rows = static_cast<int>(INPUT_ACTIONS.size());

    struct Row {
        SurfacePtr label, keys, pad;
    };
    std::vector<Row> rendered;
    int label_w = 0, keys_w = 0, pad_w = 0;
    // Every row is rendered first so that each column can be as wide as its widest entry, which
    // keeps the three columns aligned.
    for (const InputActionInfo& info : INPUT_ACTIONS) {
        Row row{font.render(std::string(info.label), LABEL), font.render(bindings.keys_text(info.action), KEYS),
                font.render(info.pad.empty() ? std::string("-") : std::string(info.pad), PAD)};
        label_w = std::max(label_w, row.label ? row.label->w : 0);
        keys_w = std::max(keys_w, row.keys ? row.keys->w : 0);
        pad_w = std::max(pad_w, row.pad ? row.pad->w : 0);
        rendered.push_back(std::move(row));
    }
    SurfacePtr title = title_font.render("Controls", TITLE);
    const int title_h = title ? title->h + size / 2 : 0;
    const int gap = size * 2;
    // The panel is clipped to the screen size; content beyond that is cut off rather than scaled
    // down.
    const int w = std::min(screen_w, label_w + keys_w + pad_w + 2 * gap + 2 * margin);
    const int h = std::min(screen_h, title_h + rows * row_h + 2 * margin);

    panel_ = create_surface(w, h);
    fill_rounded_rect(panel_.get(), SDL_Rect{0, 0, w, h}, PANEL, size / 2);
    if (title) blit(title.get(), panel_.get(), (w - title->w) / 2, margin / 2);
    int y = margin / 2 + title_h;
    for (const Row& row : rendered) {
        if (row.label) blit(row.label.get(), panel_.get(), margin, y);
        if (row.keys) blit(row.keys.get(), panel_.get(), margin + label_w + gap, y);
        if (row.pad) blit(row.pad.get(), panel_.get(), margin + label_w + keys_w + 2 * gap, y);
        y += row_h;
    }
    // The key is stored only after the panel is built, so the next draw with the same size and
    // bindings skips build.
    panel_key_ = key;
}

void ControlsOverlay::draw(SDL_Surface* screen, const KeyBindings& bindings) {
    if (!visible || !screen) return;
    // The newline separates the size from the bindings' text in the key.
    const std::string key = std::to_string(screen->w) + "x" + std::to_string(screen->h) + "\n" + bindings.to_text();
    if (!panel_ || key != panel_key_) build(screen->w, screen->h, bindings, key);
    if (!panel_) return;
    rect_ = SDL_Rect{(screen->w - panel_->w) / 2, (screen->h - panel_->h) / 2, panel_->w, panel_->h};
    blit(panel_.get(), screen, rect_.x, rect_.y);
}

}  // namespace vd
