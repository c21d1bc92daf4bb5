/*
 * Runs the in-game pause menu: draw darkens the screen, paints the three entries centred with the
 * selected one in yellow, and records each entry's rectangle; handle_event uses those rectangles
 * for mouse hits and the arrow keys for the selection. Because option_rects exist only after a
 * draw, events before the first draw are ignored. After every event the menu sound is told whether
 * the selection moved and whether a choice was made.
 */
#include "ingame/game_menu.h"

#include "common/print_line.h"
#include "core/config.h"
#include "gfx/raster.h"

namespace vd {

// The font size is 4 % of the screen height, e.g. 18 at 450 pixels; the size is read once here, so
// a later resize keeps the old font and centre.
GameMenu::GameMenu(SDL_Surface* screen_, AudioManager* audio)
    : screen(screen_), screen_width(screen_ ? screen_->w : 0), screen_height(screen_ ? screen_->h : 0),
      font(Font::system(config().FONT_NAME, screen_height * 4 / 100)), sound_(audio) {}

std::optional<int> GameMenu::_entry_at(int x, int y) const {
    const SDL_Point p{x, y};
    for (std::size_t i = 0; i < option_rects.size(); ++i) {
        if (SDL_PointInRect(&p, &option_rects[i].second)) return static_cast<int>(i);
    }
    return std::nullopt;
}

// "Options" only logs and returns nothing, so the menu stays open; "Main Menu" gives "main_menu"
// and any other entry, that is "Return", gives "return".
std::optional<std::string> GameMenu::_activate(int index) {
    const std::string entry = options[static_cast<std::size_t>(index)];
    if (entry == "Options") {
        print_line("Options clicked");
        return std::nullopt;
    }
    if (entry == "Main Menu") return std::string("main_menu");
    return std::string("return");
}

std::optional<std::string> GameMenu::handle_event(const SDL_Event& event) {
    // The selection is captured before handling so the sound can tell a moved highlight from an
    // unchanged one.
    const int before = selected;
    std::optional<std::string> choice = _handle(event);
    sound_.after(selected != before, choice.has_value());
    return choice;
}

std::optional<std::string> GameMenu::_handle(const SDL_Event& event) {
    if (option_rects.empty()) return std::nullopt;
    const int count = static_cast<int>(options.size());
    switch (event.type) {
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        // Adding count - 1 before the modulo wraps upward from the first entry to the last without
        // going negative.
        case SDLK_UP: selected = (selected + count - 1) % count; break;
        case SDLK_DOWN: selected = (selected + 1) % count; break;
        case SDLK_RETURN: return _activate(selected);
        // Escape closes the menu as "return" whatever is selected.
        case SDLK_ESCAPE: return std::string("return");
        default: break;
        }
        break;
    case SDL_MOUSEMOTION:
        // Moving over an entry selects it; moving elsewhere leaves the selection as it was.
        if (auto entry = _entry_at(event.motion.x, event.motion.y)) selected = *entry;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            if (auto entry = _entry_at(event.button.x, event.button.y)) return _activate(*entry);
        }
        break;
    default: break;
    }
    return std::nullopt;
}

void GameMenu::draw() {
    if (!screen) return;
    fill_rect_blend(screen, SDL_Rect{0, 0, screen->w, screen->h}, SDL_Color{0, 0, 0, 150});
    const int spacing = font.height() * 14 / 10;
    // Half of two spacings above the centre puts the middle of the three entries on the screen's
    // centre line.
    const int first_y = screen_height / 2 - (2 * spacing) / 2;
    option_rects.clear();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const SDL_Color color = static_cast<int>(i) == selected ? SDL_Color{255, 255, 0, 255}
                                                                : SDL_Color{255, 255, 255, 255};
        SurfacePtr text = font.render(options[i], color);
        // An entry that fails to render gets no rectangle, so it cannot be hit by the mouse until
        // a later draw succeeds.
        if (!text) continue;
        const int cy = first_y + static_cast<int>(i) * spacing;
        const SDL_Rect rect{screen_width / 2 - text->w / 2, cy - text->h / 2, text->w, text->h};
        blit(text.get(), screen, rect.x, rect.y);
        option_rects.emplace_back(options[i], rect);
    }
}

}  // namespace vd
