/*
 * Opens TrueType fonts through one process-wide cache keyed by file and point size, holding only
 * weak references, so a face stays open while any Font shares it and closes with the last one.
 * System fonts are found by family name through fontconfig, with each answer, a miss included,
 * kept for later calls. Every public way of getting a font falls back to the default font's path
 * when its own file cannot be opened.
 */
#include "gfx/font.h"

#include "common/print_line.h"
#include "core/resource_path.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace vd {
namespace {

// This mutex guards the map that font_cache returns; the map has no lock of its own, so every
// access must hold it.
std::mutex& cache_mutex() {
    static std::mutex m;
    return m;
}
// Process-wide cache of open fonts by file and point size.
std::map<std::pair<std::string, int>, std::weak_ptr<TTF_Font>>& font_cache() {
    static std::map<std::pair<std::string, int>, std::weak_ptr<TTF_Font>> cache;
    return cache;
}

// Answers are kept per family, an empty path included, so a family that is not installed costs one
// fontconfig query in all.
std::string find_system_font(const std::string& family) {
    static std::mutex m;
    static std::map<std::string, std::string> found;
    std::lock_guard lock(m);
    if (auto it = found.find(family); it != found.end()) return it->second;
    std::string path;
    if (FcInit()) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
        if (pattern) {
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result;
            FcPattern* match = FcFontMatch(nullptr, pattern, &result);
            if (match) {
                FcChar8* file = nullptr;
                FcChar8* matched_family = nullptr;
                // Only an exact family match counts; fontconfig's nearest substitute does not.
                if (FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch &&
                    FcStrCmpIgnoreCase(matched_family, reinterpret_cast<const FcChar8*>(family.c_str())) == 0 &&
                    FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                    path = reinterpret_cast<const char*>(file);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
    }
    found[family] = path;
    return path;
}

}  // namespace

std::string Font::default_font_path() {
    // Debian's FreeSans Bold; else the pack's own copy (a build tree carries one, an installed tree
    // links to Debian's); else DejaVu Sans Bold.
    static const std::string path = [] {
        for (const std::string& p : {std::string(SYSTEM_DEFAULT_FONT), get_asset_path("fonts/FreeSansBold.ttf"),
                                     std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")}) {
            if (std::filesystem::exists(p)) return p;
        }
        // When no candidate exists the first path is still returned, so opening it fails and
        // callers get an invalid Font rather than a crash here.
        return std::string(SYSTEM_DEFAULT_FONT);
    }();
    return path;
}

Font Font::open(const std::string& path, int points) {
    // The TTF layer is started on demand, so fonts can be opened before or without the media
    // layer's own TTF_Init.
    if (!TTF_WasInit() && TTF_Init() != 0) return Font();
    points = std::max(points, 1);
    std::lock_guard lock(cache_mutex());
    auto key = std::make_pair(path, points);
    // operator[] inserts an empty weak_ptr for a new key; lock() on it or on an expired entry
    // yields null, so the file is opened again.
    if (auto cached = font_cache()[key].lock()) return Font(cached);
    TTF_Font* raw = TTF_OpenFont(path.c_str(), points);
    if (!raw) return Font();
    // After TTF_Quit the face is not closed, since TTF_CloseFont must not run once the library is
    // shut down.
    std::shared_ptr<TTF_Font> font(raw, [](TTF_Font* f) {
        if (TTF_WasInit()) TTF_CloseFont(f);
    });
    font_cache()[key] = font;
    return Font(font);
}

// Converts a pixel size to points, e.g. size 32 gives 32 * 0.6875 = 22 points.
Font Font::default_font(int size) { return open(default_font_path(), static_cast<int>(size * 0.6875)); }

void Font::look_up(const std::string& family) { find_system_font(family); }

Font Font::system(const std::string& family, int size) {
    std::string path = find_system_font(family);
    if (!path.empty()) {
        Font f = open(path, size);
        if (f.valid()) return f;
    }
    return default_font(size);
}

Font Font::from_file(const std::string& path, int size) {
    Font f = open(path, size);
    if (f.valid()) return f;
    return default_font(size);
}

SurfacePtr Font::render(const std::string& text, SDL_Color color) const {
    if (!font_) return create_surface(1, 1);
    // A 1-pixel-wide surface of the line's height keeps layout of empty or failed text at the same
    // height as real text.
    if (text.empty()) return create_surface(1, TTF_FontHeight(font_.get()));
    SurfacePtr s(TTF_RenderUTF8_Blended(font_.get(), text.c_str(), color));
    if (!s) return create_surface(1, TTF_FontHeight(font_.get()));
    return to_argb(std::move(s));
}

std::pair<int, int> Font::size(const std::string& text) const {
    if (!font_) return {0, 0};
    int w = 0, h = 0;
    // Empty text measures 0 wide and one line high, matching what render gives for it.
    if (text.empty()) return {0, TTF_FontHeight(font_.get())};
    TTF_SizeUTF8(font_.get(), text.c_str(), &w, &h);
    return {w, h};
}

int Font::height() const { return font_ ? TTF_FontHeight(font_.get()) : 0; }

}  // namespace vd
