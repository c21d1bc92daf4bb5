/*
 * Runs the settings screen: it draws the options over a scaled background and lets keys, pad
 * events and the mouse move the selection and change resolution, screen mode, own-name display and
 * the two volumes. Volumes reach the audio at once, while resolution, mode and own name wait for
 * apply_changes. draw records the option and volume-bar rectangles that handle_event and run use
 * for mouse hits. save_config writes to the file only the values changed since the last save.
 */
#include "ui/settings_menu.h"

#include "sound/menu_sound.h"

#include "audio/audio_manager.h"
#include "common/json_util.h"
#include "common/print_line.h"
#include "core/config.h"
#include "core/config_file.h"
#include "core/resource_path.h"
#include "gfx/frame_clock.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "input/pad_session.h"
#include "ui/floor_div.h"
#include "ui/screen_rest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vd {
namespace {

const char* const FONT_FILE = "fonts/cinzel.decorative-black.ttf";

// Truncates toward zero: percent_of(720, 0.04) is 28.
int percent_of(int value, double percent) { return static_cast<int>(value * percent); }

}  // namespace

SettingsMenu::SettingsMenu(Window& window, AudioManager& audio) : window_(window), audio_(audio) {
    const Config& c = config();
    // If the configured size or mode is not in the lists, the index keeps the value it had.
    for (std::size_t i = 0; i < resolutions.size(); ++i)
        if (resolutions[i].first == c.SCREEN_WIDTH && resolutions[i].second == c.SCREEN_HEIGHT)
            current_resolution_index = static_cast<int>(i);
    for (std::size_t i = 0; i < screen_mode.size(); ++i)
        if (screen_mode[i] == c.SCREEN_MODE) current_screen_mode_index = static_cast<int>(i);
    // Config volumes are fractions: 0.756 becomes 76, and anything outside 0..1 is clamped to
    // 0..100.
    music_volume = std::clamp(static_cast<int>(std::lround(c.Music_Volume * 100)), 0, 100);
    sound_volume = std::clamp(static_cast<int>(std::lround(c.Sound_Volume * 100)), 0, 100);
    // Any nonzero SHOW_OWN_NAME counts as on, index 1.
    own_name_index = c.SHOW_OWN_NAME != 0 ? 1 : 0;
    // The baseline save_config compares against, so only values changed later are written to the
    // file.
    applied_ = RunSettings{c.SCREEN_WIDTH, c.SCREEN_HEIGHT, c.SCREEN_MODE, music_volume, sound_volume, own_name_index};
    std::string error;
    const std::string path = get_asset_path("images/ui/settings_bg.png");
    bg_img_orig_ = load_image(path, &error);
    // A missing background is not fatal; draw fills the screen black instead.
    if (!bg_img_orig_) print_line("[!] Failed to load image: " + path + " - " + error);
    _load_for_size(c.SCREEN_WIDTH, c.SCREEN_HEIGHT);
    // Starting from the real pointer position keeps run from treating the first frame as a pointer
    // move that would change the selection.
    SDL_GetMouseState(&last_mouse_pos_.x, &last_mouse_pos_.y);
}

void SettingsMenu::_load_for_size(int w, int h) {
    if (bg_img_orig_) {
        background_ = smooth_scale(bg_img_orig_.get(), w, h);
        if (background_) SDL_SetSurfaceBlendMode(background_.get(), SDL_BLENDMODE_NONE);  // opaque
    }
    // Font sizes follow the window height with floors: at 720 high the option font is 28 and the
    // value font 21; at 480, 19 and 14 are raised to 20 and 18.
    font_ = Font::from_file(get_asset_path(FONT_FILE), std::max(20, percent_of(h, 0.04)));
    value_font_ = Font::from_file(get_asset_path(FONT_FILE), std::max(18, percent_of(h, 0.03)));
}

std::string SettingsMenu::resolution_text() const {
    const auto& r = resolutions[static_cast<std::size_t>(current_resolution_index)];
    return std::to_string(r.first) + "x" + std::to_string(r.second);
}

int SettingsMenu::volume_from_pointer(int pointer_x, const SDL_Rect& bar) {
    // A zero-width bar would divide by zero, so it reads as 0.
    if (bar.w <= 0) return 0;
    // Example: a bar at x 100 with width 200 and the pointer at 250 gives 75. A pointer left of
    // the bar is clamped to 0, and one past its end is clamped to 100.
    const double percent = static_cast<double>(pointer_x - bar.x) / bar.w * 100.0;
    return std::clamp(static_cast<int>(std::trunc(percent)), 0, 100);
}

void SettingsMenu::_set_music(int percent) {
    music_volume = std::clamp(percent, 0, 100);
    audio_.set_music_volume(music_volume / 100.0);
}

void SettingsMenu::_set_sound(int percent) {
    sound_volume = std::clamp(percent, 0, 100);
    audio_.set_sound_volume(sound_volume / 100.0);
}

void SettingsMenu::draw() {
    SDL_Surface* screen = window_.surface();
    if (!screen) return;
    // Layout reads the configured size, which apply_changes updates along with the window.
    const int W = config().SCREEN_WIDTH;
    const int H = config().SCREEN_HEIGHT;
    if (background_) blit(background_.get(), screen, 0, 0);
    else fill_rect(screen, SDL_Rect{0, 0, screen->w, screen->h}, SDL_Color{0, 0, 0, 255});

    const int spacing = std::max(50, percent_of(H, 0.07));
    const int first_y = percent_of(H, 0.30);
    const int menu_height = static_cast<int>(options.size()) * spacing;
    const int panel_w = percent_of(W, 0.60);
    const int panel_h = menu_height + 120;
    const int panel_cx = W / 2;
    // The panel's centre lies halfway between the first and the last option line, (n - 1) *
    // spacing / 2 below first_y for n options.
    const int panel_cy = first_y + floor_div(menu_height - spacing, 2);
    fill_rounded_rect(screen, SDL_Rect{panel_cx - panel_w / 2, panel_cy - panel_h / 2, panel_w, panel_h},
                      SDL_Color{0, 0, 0, 100}, 20);

    const int text_x = percent_of(W, 0.25);
    const int value_right = percent_of(W, 0.78);
    // Rebuilt on every draw with only the options whose text rendered, so an option that fails to
    // render cannot be clicked or hovered.
    option_rects.clear();
    for (std::size_t i = 0; i < options.size(); ++i) {
        int line_y = first_y + static_cast<int>(i) * spacing;
        // Apply Changes sits 30 pixels below its spaced line, and its hit rectangle moves with it.
        if (options[i] == "Apply Changes") line_y += 30;
        SurfacePtr text = font_.render(options[i], static_cast<int>(i) == selected_index ? SELECTED : NORMAL);
        if (!text) continue;
        const SDL_Rect rect{text_x, line_y - text->h / 2, text->w, text->h};
        blit(text.get(), screen, rect.x, rect.y);
        option_rects.emplace_back(options[i], rect);
        const int centre_y = rect.y + rect.h / 2;

        std::string value;
        if (options[i] == "Screen Mode") value = screen_mode[static_cast<std::size_t>(current_screen_mode_index)];
        if (options[i] == "Resolution") value = resolution_text();
        if (options[i] == "Own Name") value = own_name_choices[static_cast<std::size_t>(own_name_index)];
        if (!value.empty()) {
            if (SurfacePtr v = font_.render(value, VALUE)) blit(v.get(), screen, value_right - v->w, centre_y - v->h / 2);
        }
        const bool music = options[i] == "Music";
        if (music || options[i] == "Sound") {
            // The bar's top is at the label's centre line; its rectangle is kept for clicks and
            // drags.
            const SDL_Rect bar{percent_of(W, 0.52), centre_y, percent_of(W, 0.20), std::max(18, percent_of(H, 0.025))};
            const int percent = music ? music_volume : sound_volume;
            const int radius = bar.h / 2;
            fill_rounded_rect(screen, bar, TRACK, radius);
            // Example: a 256-pixel bar at 75% fills 192 pixels. The fill's corner radius is capped
            // at half its width so that a narrow fill still draws.
            const int filled = static_cast<int>(bar.w * (percent / 100.0));
            if (filled > 0)
                fill_rounded_rect(screen, SDL_Rect{bar.x, bar.y, filled, bar.h}, music ? MUSIC_FILL : SOUND_FILL,
                                  std::min(radius, filled / 2));
            const int value_px = std::max(18, percent_of(H, 0.03));
            if (SurfacePtr label = value_font_.render(std::to_string(percent) + "%", NORMAL))
                blit(label.get(), screen, bar.x + bar.w + static_cast<int>(0.7 * value_px), bar.y + bar.h / 2 - label->h / 2);
            (music ? music_bar_rect : sound_bar_rect) = bar;
        }
    }
    controls_link_.draw(screen, value_font_);
    window_.present();
}

void SettingsMenu::_change_value(int step) {
    const std::string& option = options[static_cast<std::size_t>(selected_index)];
    if (option == "Resolution") {
        const int n = static_cast<int>(resolutions.size());
        // Wraps both ways: with 4 resolutions, index 0 stepped by -1 gives ((-1 % 4) + 4) % 4 = 3.
        current_resolution_index = ((current_resolution_index + step) % n + n) % n;
    } else if (option == "Screen Mode") {
        const int n = static_cast<int>(screen_mode.size());
        current_screen_mode_index = ((current_screen_mode_index + step) % n + n) % n;
    } else if (option == "Own Name") {
        // Toggles between 0 and 1 whichever way the step goes.
        own_name_index = 1 - own_name_index;
    } else if (option == "Music") {
        // _set_music clamps, so stepping past 0 or 100 stops at the end.
        _set_music(music_volume + step * VOLUME_STEP);
    } else if (option == "Sound") {
        _set_sound(sound_volume + step * VOLUME_STEP);
    }
}

bool SettingsMenu::handle_event(const SDL_Event& e) {
    const int n = static_cast<int>(options.size());
    switch (e.type) {
        // Returning false makes run leave with "return".
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            break;
        case SDL_KEYDOWN: {
            const std::string& option = options[static_cast<std::size_t>(selected_index)];
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE: return false;
                case SDLK_UP: selected_index = (selected_index - 1 + n) % n; break;
                case SDLK_DOWN: selected_index = (selected_index + 1) % n; break;
                case SDLK_LEFT: _change_value(-1); break;
                case SDLK_RIGHT: _change_value(1); break;
                case SDLK_TAB: ControlsLink::open(window_, frame_hook_); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    if (option == "Apply Changes") apply_changes();
                    if (option == "Return to Title") return false;
                    break;
                default: break;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            // One press can both start a bar drag and select an option; the bar rectangles exist
            // only after a draw.
            const int x = e.button.x, y = e.button.y;
            if (e.button.button == SDL_BUTTON_LEFT && controls_link_.hit(x, y)) {
                ControlsLink::open(window_, frame_hook_);
                break;
            }
            const SDL_Point p{x, y};
            if (music_bar_rect && SDL_PointInRect(&p, &*music_bar_rect)) {
                dragging_music = true;
                _set_music(volume_from_pointer(x, *music_bar_rect));
            }
            if (sound_bar_rect && SDL_PointInRect(&p, &*sound_bar_rect)) {
                dragging_sound = true;
                _set_sound(volume_from_pointer(x, *sound_bar_rect));
            }
            for (std::size_t i = 0; i < option_rects.size(); ++i) {
                if (!SDL_PointInRect(&p, &option_rects[i].second)) continue;
                const std::string option = option_rects[i].first;
                // The index is looked up by name because option_rects can skip options and its
                // positions need not match options.
                selected_index = static_cast<int>(std::find(options.begin(), options.end(), option) - options.begin());
                const bool left = e.button.button == SDL_BUTTON_LEFT;
                const bool right = e.button.button == SDL_BUTTON_RIGHT;
                // Resolution steps forward on a left click and back on a right click; Screen Mode
                // and Own Name step only on a left click; Apply and Return react to any button.
                if (option == "Resolution" && (left || right)) _change_value(left ? 1 : -1);
                else if ((option == "Screen Mode" || option == "Own Name") && left) _change_value(1);
                else if (option == "Apply Changes") apply_changes();
                else if (option == "Return to Title") return false;
                break;
            }
            break;
        }
        case SDL_MOUSEBUTTONUP:
            // Any button release ends both drags.
            dragging_music = false;
            dragging_sound = false;
            break;
        case SDL_MOUSEMOTION:
            // A drag follows the pointer even off the bar, and volume_from_pointer clamps the
            // value to 0..100.
            if (dragging_music && music_bar_rect) _set_music(volume_from_pointer(e.motion.x, *music_bar_rect));
            if (dragging_sound && sound_bar_rect) _set_sound(volume_from_pointer(e.motion.x, *sound_bar_rect));
            break;
        default: break;
    }
    return true;
}

std::string SettingsMenu::run() {
    FrameClock clock;
    ScreenRest rest;
    PadSession pads;
    for (;;) {
        // Drawing first fills option_rects before the pointer is checked against it.
        if (rest.due()) draw();
        SDL_Point pointer{0, 0};
        SDL_GetMouseState(&pointer.x, &pointer.y);
        // Hover changes the selection only when the pointer has moved, so a resting pointer does
        // not undo a choice made with the keys.
        if (pointer.x != last_mouse_pos_.x || pointer.y != last_mouse_pos_.y) {
            for (std::size_t i = 0; i < option_rects.size(); ++i)
                if (SDL_PointInRect(&pointer, &option_rects[i].second)) {
                    const std::string& option = option_rects[i].first;
                    selected_index = static_cast<int>(std::find(options.begin(), options.end(), option) - options.begin());
                    break;
                }
            last_mouse_pos_ = pointer;
        }
        if (frame_hook_) frame_hook_("SettingsMenu");
        SDL_Event e;
        while (pads.poll_menu_event(e)) {
            // Every event redraws the next SETTLE_FRAMES frames.
            rest.wake();
            const int before = selected_index;
            const int sound_before = sound_volume;
            const bool stays = handle_event(e);
            // A step of the Sound bar is heard at its new level.
            const bool chosen = e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER);
            // MenuSound is told whether the selection or the sound volume moved and whether Enter
            // was pressed; it is built after handle_event, so the audio already has the new level.
            MenuSound(&audio_).after(selected_index != before || sound_volume != sound_before, chosen);
            if (!stays) return "return";
        }
        clock.tick(config().FPS);
    }
}

void SettingsMenu::apply_changes() {
    // Resolution and mode reach the window only here; the volumes are already live and are copied
    // to the config as fractions.
    const auto [w, h] = resolutions[static_cast<std::size_t>(current_resolution_index)];
    const std::string& mode = screen_mode[static_cast<std::size_t>(current_screen_mode_index)];
    Config& c = config();
    c.SCREEN_WIDTH = w;
    c.SCREEN_HEIGHT = h;
    c.SCREEN_MODE = mode;
    // Asks SDL to centre the window when its mode changes.
    setenv("SDL_VIDEO_CENTERED", "1", 1);
    window_.set_mode(w, h, mode == "Full Screen");
    // Background and fonts are rebuilt for the new height.
    _load_for_size(w, h);
    print_line("Applied new resolution: " + std::to_string(w) + " x " + std::to_string(h));
    c.Music_Volume = music_volume / 100.0;
    c.Sound_Volume = sound_volume / 100.0;
    c.SHOW_OWN_NAME = own_name_index;
    save_config();
}

void SettingsMenu::save_config() {
    const Config& run = config();
    const RunSettings now{run.SCREEN_WIDTH, run.SCREEN_HEIGHT, run.SCREEN_MODE, music_volume, sound_volume, own_name_index};
    // Starts from what the file holds now, so file settings this screen did not change are kept.
    Config saved = read_config_file();
    // Width and height are written together when either changed: going from 1280x720 to 1920x1080
    // writes both, and applying 1280x720 again writes neither.
    if (now.width != applied_.width || now.height != applied_.height) {
        saved.SCREEN_WIDTH = now.width;
        saved.SCREEN_HEIGHT = now.height;
    }
    if (now.mode != applied_.mode) saved.SCREEN_MODE = now.mode;
    // Volumes are compared as whole percents but saved as the config's fractions.
    if (now.music != applied_.music) saved.Music_Volume = run.Music_Volume;
    if (now.sound != applied_.sound) saved.Sound_Volume = run.Sound_Volume;
    if (now.own_name != applied_.own_name) saved.SHOW_OWN_NAME = run.SHOW_OWN_NAME;
    save_config_file(saved);
    // The new baseline: applying the same values again writes none of them.
    applied_ = now;
}

}  // namespace vd
