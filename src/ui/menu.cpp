/*
 * Shows the title menu: three centred options over a backdrop scaled to the configured window
 * size. draw rebuilds the backdrop and fonts when the configured size changes, and it records each
 * option's rectangle. update_hover and mouse clicks test against those rectangles, so before the
 * first draw (all sizes zero) no point hits an option. run draws when due, updates hover, then
 * feeds events through a pad session and plays a menu sound after each one. Closing the window
 * ends the process inside handle_event.
 */
#include "ui/menu.h"

#include "sound/menu_sound.h"

#include "audio/audio_manager.h"
#include "common/print_line.h"
#include "core/config.h"
#include "core/resource_path.h"
#include "gfx/frame_clock.h"
#include "gfx/image.h"
#include "gfx/raster.h"
#include "gfx/window.h"
#include "ui/connection_line.h"
#include "input/pad_session.h"
#include "ui/screen_rest.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vd {

Menu::Menu(Window& window, AudioManager& audio, SurfacePtr backdrop)
    : window_(window), audio_(audio), background_image_(std::move(backdrop)) {
    std::string error;
    if (!background_image_) background_image_ = load_image(get_asset_path(BACKDROP), &error);
    if (!background_image_) print_line("[!] Failed to load menu background: " + error);
    // Starting last_pointer_ at the real pointer position means update_hover changes nothing until
    // the mouse actually moves.
    SDL_GetMouseState(&pointer_.x, &pointer_.y);
    last_pointer_ = pointer_;
    rebuild_for_size();
}

// Uses the configured size, not the surface. A 1920x1080 picture in a 1280x720 window gets a
// scaled copy, while an equal size is drawn directly. At h=720 the fonts are 28 px and 18 px.
void Menu::rebuild_for_size() {
    const int w = config().SCREEN_WIDTH, h = config().SCREEN_HEIGHT;
    // A picture of the window's size is drawn as it is, not copied.
    background_scaled_.reset();
    background_ = background_image_.get();
    if (background_image_ && (background_image_->w != w || background_image_->h != h)) {
        background_scaled_ = scale(background_image_.get(), w, h);
        background_ = background_scaled_.get();
    }
    font_ = Font::system(config().FONT_NAME, std::max(20, static_cast<int>(h * 0.04)));
    status_font_ = Font::system(config().FONT_NAME, std::max(16, h / 40));
    last_w_ = w;
    last_h_ = h;
}

void Menu::draw() {
    // A size change is noticed only through config, on the next draw.
    if (config().SCREEN_WIDTH != last_w_ || config().SCREEN_HEIGHT != last_h_) rebuild_for_size();
    SDL_Surface* screen = window_.surface();
    if (!screen) return;
    // Black fill clears the last frame where there is no background.
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    if (background_) blit(background_, screen, 0, 0);
    const int w = last_w_, h = last_h_;
    // At h=720, spacing=max(40, 43)=43, so the option centres sit at 360, 403 and 446.
    const int spacing = std::max(40, static_cast<int>(h * 0.06));
    for (int i = 0; i < 3; ++i) {
        SDL_Color colour = i == selected ? SDL_Color{50, 150, 255, 255} : SDL_Color{255, 255, 255, 255};
        SurfacePtr text = font_.render(options[static_cast<size_t>(i)], colour);
        SDL_Rect r{w / 2 - text->w / 2, h / 2 + i * spacing - text->h / 2, text->w, text->h};
        blit(text.get(), screen, r.x, r.y);
        option_rects[static_cast<size_t>(i)] = r;
    }
    if (client_) ConnectionLine::draw(screen, status_font_, *client_);
    window_.present();
}

// Hover moves the selection only when the pointer has moved, so a resting mouse does not undo Up
// and Down presses. A pointer outside every option keeps the selection.
void Menu::update_hover(SDL_Point pointer) {
    if (pointer.x != last_pointer_.x || pointer.y != last_pointer_.y) {
        for (int i = 0; i < 3; ++i) {
            if (SDL_PointInRect(&pointer, &option_rects[static_cast<size_t>(i)])) {
                selected = i;
                break;
            }
        }
    }
    last_pointer_ = pointer;
}

std::optional<std::string> Menu::handle_event(const SDL_Event& event) {
    switch (event.type) {
        // Shuts down audio, fonts and SDL, flushes stdout, then calls _Exit, which skips static
        // destructors and atexit handlers.
        case SDL_QUIT:
            AudioManager::shutdown();
            TTF_Quit();
            SDL_Quit();
            std::fflush(stdout);
            std::_Exit(0);
        case SDL_MOUSEMOTION:
            pointer_ = {event.motion.x, event.motion.y};
            break;
        case SDL_KEYDOWN:
            // Adding 2 modulo 3 steps up with wrap-around: 0 becomes 2, and 2 becomes 1.
            if (event.key.keysym.sym == SDLK_UP) selected = (selected + 2) % 3;
            else if (event.key.keysym.sym == SDLK_DOWN) selected = (selected + 1) % 3;
            else if (event.key.keysym.sym == SDLK_RETURN) return results[static_cast<size_t>(selected)];
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                SDL_Point p{event.button.x, event.button.y};
                pointer_ = p;
                for (int i = 0; i < 3; ++i) {
                    if (SDL_PointInRect(&p, &option_rects[static_cast<size_t>(i)])) {
                        selected = i;
                        return results[static_cast<size_t>(i)];
                    }
                }
            }
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::optional<std::string> Menu::run() {
    // Music starts only when none plays, so coming back from another screen keeps the current
    // track.
    if (!audio_.is_music_playing()) audio_.play_music("background_menu");
    FrameClock clock;
    ScreenRest rest;
    PadSession pads;
    for (;;) {
        if (rest.due()) draw();
        update_hover(pointer_);
        if (frame_hook_) frame_hook_("Menu");
        SDL_Event event;
        while (pads.poll_menu_event(event)) {
            rest.wake();
            const int before = selected;
            std::optional<std::string> result = handle_event(event);
            // The sound is told whether the selection moved and whether an option was chosen.
            MenuSound(&audio_).after(selected != before, result.has_value());
            if (result) return result;
        }
        clock.tick(config().FPS);
    }
}

}  // namespace vd
