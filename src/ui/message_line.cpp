/*
 * Keeps one message with a tone and draws it in a rounded box. wrap splits at spaces and cuts
 * words wider than a line at whole UTF-8 characters. draw limits the lines to the area's height,
 * ends a cut-off last line with "…", sizes the box to the widest line and places it. Each line is
 * clipped to the box's inner width. drawn_ records the last box, and clear resets it.
 */
#include "ui/message_line.h"

#include "gfx/raster.h"
#include "ui/floor_div.h"

#include <algorithm>

namespace vd {
namespace {

// An invalid font measures everything as width 0, so wrap keeps the whole text on one line.
int text_width(const Font& font, const std::string& text) { return font.valid() ? font.size(text).first : 0; }

// Whole UTF-8 characters of `word`, as many as fit into `width` (at least one).
std::size_t fitting_prefix(const Font& font, const std::string& word, int width) {
    std::size_t best = 0;
    for (std::size_t i = 1; i <= word.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a prefix never ends inside a
        // character. Prefixes grow until one becomes too wide.
        if (i < word.size() && (static_cast<unsigned char>(word[i]) & 0xC0) == 0x80) continue;
        if (text_width(font, word.substr(0, i)) > width) break;
        best = i;
    }
    if (best == 0) {  // not even one character fits: take one anyway
        best = 1;
        while (best < word.size() && (static_cast<unsigned char>(word[best]) & 0xC0) == 0x80) ++best;
    }
    return best;
}

}  // namespace

void MessageLine::show(std::string text, Tone tone) {
    text_ = std::move(text);
    tone_ = tone;
}

void MessageLine::clear() {
    text_.clear();
    drawn_ = {0, 0, 0, 0};
}

SDL_Color MessageLine::colour() const {
    switch (tone_) {
        case Tone::info: return INFO_TEXT;
        case Tone::success: return SUCCESS_TEXT;
        case Tone::error: break;
    }
    return ERROR_TEXT;
}

std::vector<std::string> MessageLine::wrap(const Font& font, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of spaces give empty words, which are skipped, so "a  b" wraps as "a b".
        const std::size_t space = text.find(' ', i);
        std::string word = text.substr(i, space == std::string::npos ? std::string::npos : space - i);
        i = space == std::string::npos ? text.size() : space + 1;
        if (word.empty()) continue;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (text_width(font, joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word wider than a line is split into full-width pieces, and its remainder starts the
        // next line. The loop ends because fitting_prefix always takes at least one character.
        while (text_width(font, word) > width) {
            const std::size_t n = fitting_prefix(font, word, width);
            lines.push_back(word.substr(0, n));
            word.erase(0, n);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

SDL_Rect MessageLine::draw(SDL_Surface* target, const Font& font, const SDL_Rect& area, Align align) const {
    drawn_ = {0, 0, 0, 0};
    if (!target || text_.empty() || !font.valid()) return drawn_;
    const int inner = area.w - 2 * PAD;
    const int line_h = font.height();
    // An area too narrow, or too short for one line plus padding, draws nothing.
    if (inner <= 0 || area.h < line_h + 2 * PAD) return drawn_;
    std::vector<std::string> lines = wrap(font, text_, inner);
    // For example, area.h=100 with line_h=20 gives (100-16)/20=4 lines.
    const auto max_lines = static_cast<std::size_t>(std::max(1, (area.h - 2 * PAD) / line_h));
    if (lines.size() > max_lines) {
        lines.resize(max_lines);
        std::string& last = lines.back();
        // Drops one character at a time until the line plus "…" fits the inner width.
        while (!last.empty() && text_width(font, last + "\xE2\x80\xA6") > inner) {
            // One whole character off the end: its continuation bytes, then its first byte.
            while (!last.empty() && (static_cast<unsigned char>(last.back()) & 0xC0) == 0x80) last.pop_back();
            if (!last.empty()) last.pop_back();
        }
        last += "\xE2\x80\xA6";
    }
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, text_width(font, l));
    widest = std::min(widest, inner);
    const int box_w = widest + 2 * PAD;
    const int box_h = static_cast<int>(lines.size()) * line_h + 2 * PAD;
    // The box sits inside the area, since its width is at most inner+2*PAD, which equals area.w.
    const int box_x = align == Align::left    ? area.x
                      : align == Align::right ? area.x + area.w - box_w
                                              : area.x + floor_div(area.w - box_w, 2);
    const SDL_Rect box{box_x, area.y, box_w, box_h};
    fill_rounded_rect(target, box, BACKING, 6);
    draw_rect(target, box, EDGE, 1, 6);
    const SDL_Color colour_now = colour();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SurfacePtr s = font.render(lines[i], colour_now);
        if (!s) continue;
        // Centred text is centred in the box line by line. Otherwise each line starts at the left
        // padding.
        const int x = align == Align::centre ? box.x + floor_div(box.w - std::min(s->w, inner), 2) : box.x + PAD;
        // The text never reaches past the backing: a line is cut at the box's inner edge.
        const SDL_Rect part{0, 0, std::min(s->w, inner), s->h};
        blit_region(s.get(), part, target, x, box.y + PAD + static_cast<int>(i) * line_h);
    }
    drawn_ = box;
    return box;
}

}  // namespace vd
