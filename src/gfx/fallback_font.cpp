#include "gfx/fallback_font.h"

#include "common/utf8.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace vd {

namespace {

bool has_glyph(const Font& font, char32_t c) {
    return font.valid() && TTF_GlyphIsProvided32(font.get(), static_cast<Uint32>(c)) != 0;
}

std::string query_font_file(char32_t c) {
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    std::string path;
    if (pattern && wanted) {
        FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            FcCharSet* covered = nullptr;
            // The best match need not have the glyph: only one that does counts.
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch &&
                FcCharSetHasChar(covered, static_cast<FcChar32>(c)) &&
                FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
    }
    if (wanted) FcCharSetDestroy(wanted);
    if (pattern) FcPatternDestroy(pattern);
    return path;
}

}  // namespace

std::string FallbackFont::font_file_for(char32_t c) {
    // Looked up once per character; the table is emptied when a hostile text fills it.
    static std::mutex m;
    static std::unordered_map<char32_t, std::string> found;
    std::lock_guard lock(m);
    if (auto it = found.find(c); it != found.end()) return it->second;
    if (found.size() >= 4096) found.clear();
    return found[c] = query_font_file(c);
}

Font FallbackFont::font_for(char32_t c) const {
    if (c < 0x80 || has_glyph(main_, c)) return main_;
    const std::string file = font_file_for(c);
    if (file.empty()) return main_;
    const Font fallback = _fallback(file);
    return has_glyph(fallback, c) ? fallback : main_;
}

Font FallbackFont::_fallback(const std::string& file) const {
    if (auto it = fallbacks_.find(file); it != fallbacks_.end()) return it->second;
    if (fallbacks_.size() >= MAX_FALLBACK_FACES) fallbacks_.clear();
    // A face whose lines are taller than the main font's is opened smaller, so that a mixed line is
    // no taller than a plain one (CJK faces fill their whole em square).
    Font face = Font::from_file(file, size_);
    for (int points = size_ - 1; points >= size_ / 2 && face.valid() && face.height() > main_.height(); --points)
        face = Font::from_file(file, points);
    return fallbacks_[file] = face;
}

std::vector<std::pair<std::string, Font>> FallbackFont::runs(std::string_view text) const {
    std::vector<std::pair<std::string, Font>> pieces;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = Utf8::next_or_replacement(text, pos);
        // Spaces and punctuation stay in the run they are in.
        Font font = (c == ' ' && !pieces.empty()) ? pieces.back().second : font_for(c);
        if (pieces.empty() || pieces.back().second.get() != font.get())
            pieces.emplace_back(std::string(), font);
        pieces.back().first.append(text.substr(start, pos - start));
    }
    return pieces;
}

int FallbackFont::width(std::string_view text) const {
    int total = 0;
    for (const auto& [piece, font] : runs(text)) total += font.size(piece).first;
    return total;
}

SurfacePtr FallbackFont::render(std::string_view text, SDL_Color color) const {
    const auto pieces = runs(text);
    if (pieces.empty()) return main_.render(std::string(), color);
    if (pieces.size() == 1 && pieces.front().second.get() == main_.get()) return main_.render(pieces.front().first, color);
    // Every run on the main font's baseline, moved up or down just enough to stay inside the line
    // (a fallback face is no taller than the main font's line, but its baseline may sit elsewhere).
    const int main_ascent = TTF_FontAscent(main_.get());
    int width = 0, height = main_.height();
    for (const auto& [piece, font] : pieces) {
        width += font.size(piece).first;
        height = std::max(height, font.height());
    }
    SurfacePtr out = create_surface(std::max(width, 1), std::max(height, 1));
    int x = 0;
    for (const auto& [piece, font] : pieces) {
        SurfacePtr part = font.render(piece, color);
        if (part && out) {
            SDL_SetSurfaceBlendMode(part.get(), SDL_BLENDMODE_NONE);
            const int y = std::clamp(main_ascent - TTF_FontAscent(font.get()), 0, std::max(0, height - part->h));
            SDL_Rect at{x, y, part->w, part->h};
            SDL_BlitSurface(part.get(), nullptr, out.get(), &at);
        }
        x += font.size(piece).first;
    }
    return out;
}

}  // namespace vd
