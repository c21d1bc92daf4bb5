// Draws anti-aliased text from a TrueType file into a Canvas (SDL_ttf).
#pragma once

#include <memory>
#include <string>

#include "canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace vd::gen {

class TextPainter {
public:
    TextPainter(const std::string& font_path, int pixel_size);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    bool ok() const { return font_ != nullptr; }
    // Size of the rendered text in pixels.
    std::pair<int, int> measure(const std::string& text) const;
    // Draws with its top-left corner at (x, y).
    void draw(Canvas& canvas, const std::string& text, int x, int y, Rgba colour) const;
    // Draws centred on (cx, cy) with a dark drop shadow and an optional outline.
    void draw_centered(Canvas& canvas, const std::string& text, int cx, int cy, Rgba colour,
                       Rgba shadow = rgb(0, 0, 0, 0)) const;

private:
    TTF_Font* font_ = nullptr;
};

}  // namespace vd::gen
