#pragma once
// Text in a font with fallbacks: characters the main font has no glyph for are drawn with a font
// fontconfig finds for them (Greek, Cyrillic, CJK...), run by run, on one baseline.
#include "gfx/font.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vd {

class FallbackFont {
public:
    FallbackFont() = default;
    FallbackFont(Font main, int size) : main_(std::move(main)), size_(size) {}

    bool valid() const { return main_.valid(); }
    SurfacePtr render(std::string_view text, SDL_Color color) const;
    int width(std::string_view text) const;
    int height() const { return main_.height(); }

    // The pieces of `text` and the font each is drawn with, in order.
    std::vector<std::pair<std::string, Font>> runs(std::string_view text) const;
    // The font for one character: the main font when it has the glyph, else the installed font
    // fontconfig names for it, else the main font.
    Font font_for(char32_t c) const;

    // The file of an installed font with a glyph for the character; empty when none has one.
    static std::string font_file_for(char32_t c);

private:
    static constexpr std::size_t MAX_FALLBACK_FACES = 16;
    // The face of a fallback font file, opened at the size that fits the main font's line.
    Font _fallback(const std::string& file) const;

    Font main_;
    int size_ = 0;
    mutable std::map<std::string, Font> fallbacks_;
};

}  // namespace vd
