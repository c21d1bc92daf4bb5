#pragma once
// Drawing shared by the rectangle-form screens: the gold highlight and the text fields with
// their cursor.
#include "gfx/font.h"

#include <SDL.h>

#include <string>

namespace vd {

class FieldPainter {
public:
    static constexpr SDL_Color HIGHLIGHT{255, 215, 0, 50};
    static constexpr SDL_Color TEXT{255, 255, 255, 255};

    // The field's rectangle covered with gold at alpha 50.
    static void draw_highlight(SDL_Surface* target, const SDL_Rect& rect);
    // The text in white at (left + 5, vertically centred); with the cursor, a white line one pixel
    // wide 2 pixels after the text, 0.6 of the text's height tall.
    static void draw_text_field(SDL_Surface* target, const Font& font, const SDL_Rect& rect, const std::string& text,
                                bool with_cursor);
};

}  // namespace vd
