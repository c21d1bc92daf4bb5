/*
 * Wraps one SDL_ttf font, opened by the constructor and closed by the destructor. measure asks
 * SDL_ttf for the pixel size of a UTF-8 string. draw renders the text, converts it to ARGB8888 and
 * blends the glyph coverage into the Canvas in the requested colour. draw_centered combines the
 * two. If the font failed to open, measuring gives 0 by 0 and drawing does nothing.
 */
#include "text_painter.h"

#include <SDL_ttf.h>

namespace vd::gen {

TextPainter::TextPainter(const std::string& font_path, int pixel_size) {
    font_ = TTF_OpenFont(font_path.c_str(), pixel_size);
}

TextPainter::~TextPainter() {
    if (font_) {
        TTF_CloseFont(font_);
    }
}

std::pair<int, int> TextPainter::measure(const std::string& text) const {
    int w = 0;
    int h = 0;
    if (font_) {
        TTF_SizeUTF8(font_, text.c_str(), &w, &h);
    }
    return {w, h};
}

void TextPainter::draw(Canvas& canvas, const std::string& text, int x, int y, Rgba colour) const {
    if (!font_ || text.empty()) {
        return;
    }
    // Rendering in opaque white leaves only the coverage in the alpha channel, so one rendering
    // serves any colour applied below.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) {
        return;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) {
        return;
    }
    SDL_LockSurface(argb);
    for (int yy = 0; yy < argb->h; ++yy) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + yy * argb->pitch);
        for (int xx = 0; xx < argb->w; ++xx) {
            // In packed ARGB8888 the top byte is alpha; multiplying by colour.a/255 keeps a
            // translucent colour translucent, e.g. a 200 with colour.a 128 gives 100.
            const int a = static_cast<int>(row[xx] >> 24);
            if (a > 0) {
                canvas.blend(x + xx, y + yy, with_alpha(colour, a * colour.a / 255));
            }
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

void TextPainter::draw_centered(Canvas& canvas, const std::string& text, int cx, int cy, Rgba colour,
                                Rgba shadow) const {
    const auto [w, h] = measure(text);
    const int x = cx - w / 2;
    const int y = cy - h / 2;
    if (shadow.a > 0) {
        draw(canvas, text, x + 2, y + 3, shadow);
    }
    draw(canvas, text, x, y, colour);
}

}  // namespace vd::gen
