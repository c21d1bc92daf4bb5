#pragma once
// The health display in the bottom-left corner of the world: a framed panel with the level in a
// round emblem, the hit point bar with "current / maximum", and the mana and experience bars when
// the server sends those values. It is drawn on the world surface, so it scales with the world;
// the status window (top-left) and the inventory window (centred, at most 80% of the window)
// never reach this corner.
#include "gfx/font.h"
#include "gfx/surface.h"
#include "gfx/text_cache.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace vd {

class VitalsHud {
public:
    // What the panel shows.
    struct Values {
        double hp = 0;
        double max_hp = 1;
        long long level = 1;
        std::optional<std::pair<double, double>> mana;        // current, maximum
        std::optional<std::pair<double, double>> experience;  // gathered, needed for the next level
    };

    // The frame picture's size and the places of its parts (the asset generator draws the same).
    static constexpr int WIDTH = 460;
    static constexpr int HEIGHT = 104;
    static constexpr int MARGIN = 12;
    static constexpr SDL_Rect HP_BAR{100, 16, 336, 26};
    static constexpr SDL_Rect MP_BAR{100, 48, 336, 13};
    static constexpr SDL_Rect XP_BAR{100, 68, 336, 11};
    static constexpr SDL_Point EMBLEM{48, 47};
    static constexpr const char* FRAME_IMAGE = "images/ui/hud_frame.png";
    static constexpr const char* HP_IMAGE = "images/ui/hud_bar_hp.png";
    static constexpr const char* MP_IMAGE = "images/ui/hud_bar_mp.png";
    static constexpr const char* XP_IMAGE = "images/ui/hud_bar_xp.png";

    // Loads the art; a picture that is missing is replaced by plain shapes.
    VitalsHud();

    // Where the panel sits on a world surface of that size.
    static SDL_Rect placement(int world_width, int world_height);
    // "87 / 100": whole hit points, rounded up so that a living character never reads 0.
    static std::string hp_text(const Values& values);
    // The filled width of a bar of `width` pixels at value / maximum.
    static int filled_width(int width, double value, double maximum);

    void draw(SDL_Surface* world, const Values& values);

private:
    void _draw_bar(SDL_Surface* world, SDL_Point origin, const SDL_Rect& bar, const SurfacePtr& fill,
                   SDL_Color plain, double value, double maximum);
    const SDL_Surface* _text(int size, const std::string& content, SDL_Color color);

    SurfacePtr frame_;
    SurfacePtr hp_fill_;
    SurfacePtr mp_fill_;
    SurfacePtr xp_fill_;
    // The level, hit point and mana texts as last drawn.
    static constexpr std::size_t TEXT_CACHE_BYTES = std::size_t{256} << 10;
    TextCache texts_;
};

}  // namespace vd
