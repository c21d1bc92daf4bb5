/*
 * Runs the Controls screen. run draws each frame, calls the frame hook, then passes every pending
 * menu event from the pad session to handle_event until one returns false. The rows are the input
 * actions followed by reset and back. selected indexes them, and row_rects, rebuilt on every draw,
 * maps mouse positions to rows. Choosing an action sets waiting, so the next key press goes to
 * _take_key, which rebinds and saves the action, or refuses a chord another action already holds.
 */
#include "ui/controls_screen.h"

#include "common/print_line.h"
#include "core/config.h"
#include "core/resource_path.h"
#include "gfx/frame_clock.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "input/pad_session.h"

#include <algorithm>

namespace vd {
namespace {

const char* const TITLE_FONT = "fonts/cinzel.decorative-black.ttf";
const char* const CHOOSE = "Choose an action and press Return to give it a new key";

}  // namespace

ControlsScreen::ControlsScreen(Window& window, std::string path)
    : message(CHOOSE), window_(window), path_(std::move(path)), bindings_(KeyBindings::load(path_)) {
    // The load error is not used; if the image fails to load, bg_img_orig_ stays empty and draw
    // fills the window with black.
    std::string error;
    bg_img_orig_ = load_image(get_asset_path("images/ui/settings_bg.png"), &error);
}

// draw calls this whenever the window size differs from the last one; last_w_ starts at -1, so the
// first draw always loads. The body font is 2.7% of the height clamped to 13..34, so a height of
// 1000 gives 27.
void ControlsScreen::_load_for_size(int w, int h) {
    if (bg_img_orig_) background_ = smooth_scale(bg_img_orig_.get(), w, h);
    title_font_ = Font::from_file(get_asset_path(TITLE_FONT), std::max(20, h * 5 / 100));
    font_ = Font::system(config().FONT_NAME, std::clamp(h * 27 / 1000, 13, 34));
    last_w_ = w;
    last_h_ = h;
}

std::string ControlsScreen::_row_label(int row) const {
    const int actions = static_cast<int>(INPUT_ACTIONS.size());
    if (row < actions) return std::string(INPUT_ACTIONS[static_cast<std::size_t>(row)].label);
    // Past the actions, the first row is reset and every later row is back.
    return row == actions ? RESET : BACK;
}

void ControlsScreen::draw() {
    SDL_Surface* screen = window_.surface();
    if (!screen) return;
    const int W = screen->w, H = screen->h;
    if (W != last_w_ || H != last_h_) _load_for_size(W, H);
    if (background_) blit(background_.get(), screen, 0, 0);
    else fill_rect(screen, SDL_Rect{0, 0, W, H}, SDL_Color{0, 0, 0, 255});

    const int row_h = font_.height() + std::max(2, H / 200);
    const int title_h = title_font_.height();
    const int rows = row_count();
    // The title, the rows, two more rows and one extra row leave room for the gap before the
    // buttons and for the message line; the panel is never taller than the window.
    const int panel_h = std::min(H, title_h + (rows + 2) * row_h + row_h);
    const SDL_Rect panel{W / 10, std::max(0, (H - panel_h) / 2), W - W / 5, panel_h};
    fill_rounded_rect(screen, panel, SDL_Color{0, 0, 0, 170}, 20);
    if (SurfacePtr title = title_font_.render("Controls", NORMAL))
        blit(title.get(), screen, (W - title->w) / 2, panel.y + row_h / 3);

    const int label_x = panel.x + panel.w / 20;
    const int keys_x = panel.x + panel.w * 42 / 100;
    const int pad_x = panel.x + panel.w * 70 / 100;
    int y = panel.y + title_h + row_h / 2;
    row_rects.clear();
    for (int row = 0; row < rows; ++row) {
        // Half a row of space separates the action rows from the two buttons, so their rectangles
        // move down too.
        if (row == static_cast<int>(INPUT_ACTIONS.size())) y += row_h / 2;  // a gap before the two buttons
        const bool chosen = row == selected;
        const SDL_Rect rect{label_x, y, panel.w - panel.w / 10, row_h};
        row_rects.push_back(rect);
        if (chosen) fill_rect_blend(screen, rect, SDL_Color{50, 150, 255, 60});
        if (SurfacePtr label = font_.render(_row_label(row), chosen ? SELECTED : NORMAL)) blit(label.get(), screen, label_x + 6, y);
        if (row < static_cast<int>(INPUT_ACTIONS.size())) {
            const InputActionInfo& info = INPUT_ACTIONS[static_cast<std::size_t>(row)];
            // The action waiting for a key shows the prompt in place of its current keys.
            const std::string keys = waiting == info.action ? "press a key..." : bindings_.keys_text(info.action);
            if (SurfacePtr k = font_.render(keys, KEYS)) blit(k.get(), screen, keys_x, y);
            if (!info.pad.empty())
                if (SurfacePtr p = font_.render(std::string(info.pad), PAD)) blit(p.get(), screen, pad_x, y);
        }
        y += row_h;
    }
    // The message goes a third of a row below the last row, centred in the window.
    if (SurfacePtr line = font_.render(message, MESSAGE)) blit(line.get(), screen, (W - line->w) / 2, y + row_h / 3);
    window_.present();
}

void ControlsScreen::_save() {
    if (bindings_.save(path_)) print_line("Key bindings saved: " + path_);
}

// The Back row does nothing here; handle_event leaves the screen before it would call this for
// that row.
void ControlsScreen::_activate(int row) {
    const int actions = static_cast<int>(INPUT_ACTIONS.size());
    if (row < actions) {
        waiting = INPUT_ACTIONS[static_cast<std::size_t>(row)].action;
        message = "Press a key for " + _row_label(row) + " (Escape keeps the old one)";
    } else if (row == actions) {
        waiting.reset();
        // Nothing is reset or written when the bindings are already the defaults, so the file
        // stays as it is.
        if (bindings_.is_default()) {
            message = "The keys are the defaults already";
            return;
        }
        bindings_.reset();
        _save();
        message = "Every action has its default keys again";
    }
}

// Only called while waiting holds an action, so the dereference needs that precondition.
void ControlsScreen::_take_key(const SDL_Event& e) {
    const InputAction action = *waiting;
    const std::string label(info_of(action).label);
    if (e.key.keysym.sym == SDLK_ESCAPE) {
        waiting.reset();
        message = label + " keeps " + bindings_.keys_text(action);
        return;
    }
    // A pad's buttons are not keys: only Escape's stand-in (B) counts, handled above.
    if (PadSession::is_from_pad(e)) return;
    const KeyChord chord = KeyChord::of_press(e.key.keysym);
    // rebind returns the holder when the chord is taken; waiting stays set, so the player can try
    // another key.
    if (std::optional<InputAction> holder = bindings_.rebind(action, chord)) {
        message = chord.text() + " is already used by " + std::string(info_of(*holder).label);
        return;
    }
    waiting.reset();
    _save();
    message = label + ": " + bindings_.keys_text(action);
}

bool ControlsScreen::handle_event(const SDL_Event& e) {
    const int n = row_count();
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            break;
        case SDL_KEYDOWN:
            // Auto-repeated presses are ignored, so holding a key neither moves the selection
            // repeatedly nor rebinds twice.
            if (e.key.repeat) break;
            if (waiting) {
                _take_key(e);
                break;
            }
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE: return false;
                // Adding n keeps the remainder non-negative, so moving up from row 0 wraps to row
                // n - 1.
                case SDLK_UP: selected = (selected - 1 + n) % n; break;
                case SDLK_DOWN: selected = (selected + 1) % n; break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    if (selected == n - 1) return false;
                    _activate(selected);
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            // While a key is awaited, the mouse cannot move the selection away from the chosen
            // action.
            if (waiting) break;
            for (std::size_t i = 0; i < row_rects.size(); ++i) {
                const SDL_Point p{e.motion.x, e.motion.y};
                if (SDL_PointInRect(&p, &row_rects[i])) selected = static_cast<int>(i);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (waiting || e.button.button != SDL_BUTTON_LEFT) break;
            for (std::size_t i = 0; i < row_rects.size(); ++i) {
                const SDL_Point p{e.button.x, e.button.y};
                if (!SDL_PointInRect(&p, &row_rects[i])) continue;
                selected = static_cast<int>(i);
                if (selected == n - 1) return false;
                _activate(selected);
                // This break ends only the row loop; the outer break then leaves the switch.
                break;
            }
            break;
        default: break;
    }
    return true;
}

void ControlsScreen::run() {
    FrameClock clock;
    PadSession pads;
    for (;;) {
        draw();
        if (frame_hook_) frame_hook_("Controls");
        SDL_Event e;
        while (pads.poll_menu_event(e))
            if (!handle_event(e)) return;
        // Keeps the loop at the configured frame rate.
        clock.tick(config().FPS);
    }
}

}  // namespace vd
