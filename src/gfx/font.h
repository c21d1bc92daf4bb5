#pragma once
// TrueType fonts, opened once per file and size for the whole process, rendered anti-aliased.
#include "gfx/surface.h"

#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <utility>

namespace vd {

class Font {
public:
    Font() = default;
    // A system font found by family name (fontconfig) at a pixel size; the default font when none is found.
    static Font system(const std::string& family, int size);
    // Finds the family's file in the system's font list ahead of its first use (any thread).
    static void look_up(const std::string& family);
    // The text renderer's default font (FreeSans Bold), sized like a classic default font: size * 0.6875 points.
    static Font default_font(int size);
    // A font file at a size; the default font at that size when the file cannot be opened.
    static Font from_file(const std::string& path, int size);

    bool valid() const { return font_ != nullptr; }
    // Anti-aliased text with transparent background. Empty text gives a 1-pixel-wide surface of the font's height.
    SurfacePtr render(const std::string& text, SDL_Color color) const;
    std::pair<int, int> size(const std::string& text) const;
    int height() const;
    TTF_Font* get() const { return font_.get(); }

    // Path of the default font file (FreeSansBold.ttf), looked for once.
    static std::string default_font_path();
    static constexpr const char* SYSTEM_DEFAULT_FONT = "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf";

private:
    explicit Font(std::shared_ptr<TTF_Font> f) : font_(std::move(f)) {}
    static Font open(const std::string& path, int points);
    std::shared_ptr<TTF_Font> font_;
};

}  // namespace vd
