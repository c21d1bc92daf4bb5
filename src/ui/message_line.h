#pragma once
// One message to the player on a front-end screen: an error, a notice or a success, drawn on a
// dark rounded backing, wrapped to the width it is given and never drawn outside its area.
#include "gfx/font.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace vd {

class MessageLine {
public:
    enum class Tone { error, info, success };
    static constexpr SDL_Color ERROR_TEXT{255, 120, 110, 255};
    static constexpr SDL_Color INFO_TEXT{235, 225, 200, 255};
    static constexpr SDL_Color SUCCESS_TEXT{140, 230, 140, 255};
    static constexpr SDL_Color BACKING{12, 10, 18, 205};
    static constexpr SDL_Color EDGE{200, 170, 90, 255};
    static constexpr int PAD = 8;

    void show(std::string text, Tone tone = Tone::error);
    void clear();
    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }
    Tone tone() const { return tone_; }
    SDL_Color colour() const;

    enum class Align { centre, left, right };

    // Draws the message at the top of `area` (centred, or against its left or right edge) and
    // returns the rectangle it covered (empty when nothing was drawn). Lines that do not fit into
    // the area's height are left out, the last one shown ending in "…".
    SDL_Rect draw(SDL_Surface* target, const Font& font, const SDL_Rect& area, Align align = Align::centre) const;
    // The rectangle of the last drawing (for tests: the message was on screen there).
    const SDL_Rect& drawn_rect() const { return drawn_; }

    // The text broken into lines no wider than `width` pixels: at spaces, and inside words that
    // are wider than a whole line.
    static std::vector<std::string> wrap(const Font& font, const std::string& text, int width);

private:
    std::string text_;
    Tone tone_ = Tone::error;
    mutable SDL_Rect drawn_{0, 0, 0, 0};
};

}  // namespace vd
