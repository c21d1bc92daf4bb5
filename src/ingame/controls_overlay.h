#pragma once
// The controls over the world (F1 by default): every action with its keys and pad buttons, on a
// dark panel in the middle of the window. The panel is drawn once and kept while nothing changes.
#include "gfx/surface.h"

#include <SDL.h>

#include <string>

namespace vd {

class KeyBindings;

class ControlsOverlay {
public:
    static constexpr SDL_Color PANEL{10, 12, 24, 215};
    static constexpr SDL_Color TITLE{255, 215, 120, 255};
    static constexpr SDL_Color LABEL{235, 235, 235, 255};
    static constexpr SDL_Color KEYS{120, 200, 255, 255};
    static constexpr SDL_Color PAD{170, 230, 150, 255};

    void toggle() { visible = !visible; }
    void draw(SDL_Surface* screen, const KeyBindings& bindings);
    // Where the panel was last drawn.
    SDL_Rect panel_rect() const { return rect_; }

    bool visible = false;

private:
    void build(int screen_w, int screen_h, const KeyBindings& bindings, const std::string& key);

    SurfacePtr panel_;
    std::string panel_key_;
    SDL_Rect rect_{0, 0, 0, 0};
};

}  // namespace vd
