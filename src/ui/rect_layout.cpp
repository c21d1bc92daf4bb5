/*
 * Turns a screen's picture and colour mask into hit rectangles. layout scales the picture by the
 * window height, centres it, scales the mask to the same size and passes it to compute_rects.
 * compute_rects turns each table colour's bounding box into a grown rectangle, offset by the
 * picture's position. rects_ holds the results by field name for rect and hits, and hits walks the
 * table so matches come back in table order.
 */
#include "ui/rect_layout.h"

#include "gfx/raster.h"

namespace vd {

RectLayout::RectLayout(std::vector<MaskField> table, int grow) : table_(std::move(table)), grow_(grow) {}

void RectLayout::layout(const SDL_Surface* picture, const SDL_Surface* mask, int window_w, int window_h, double k) {
    // Both are cleared before any early return, so a missing picture or mask leaves no stale
    // rectangles from an earlier layout.
    rects_.clear();
    picture_.reset();
    if (!picture || picture->h <= 0) return;
    // Example: window height 720, k 0.5 and a picture 400 high give f 0.9, so an 800x400 picture
    // becomes 720x360; the int casts truncate.
    const double f = (window_h * k) / picture->h;
    const int w = static_cast<int>(picture->w * f);
    const int h = static_cast<int>(picture->h * f);
    if (w <= 0 || h <= 0) return;
    picture_ = smooth_scale(picture, w, h);
    pos_ = {window_w / 2 - w / 2, window_h / 2 - h / 2};
    if (!mask) return;
    ColourMask scaled(mask, w, h);
    rects_ = compute_rects(scaled, table_, grow_, pos_);
}

std::map<std::string, SDL_Rect> RectLayout::compute_rects(const ColourMask& mask, const std::vector<MaskField>& table,
                                                          int grow, SDL_Point origin) {
    std::vector<MaskRgb> colours;
    for (const MaskField& f : table) colours.push_back(f.colour);
    const auto found = mask.bounds(colours);
    std::map<std::string, SDL_Rect> rects;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!found[i]) continue;
        const MaskBounds& b = *found[i];
        // Width is max minus min, so a colour found in one column only has width 0 before growing,
        // and 2 after growing by 1.
        SDL_Rect r{b.min_x, b.min_y, b.max_x - b.min_x, b.max_y - b.min_y};
        r.x -= grow;
        r.y -= grow;
        r.w += 2 * grow;
        r.h += 2 * grow;
        r.x += origin.x;
        r.y += origin.y;
        // std::map::emplace keeps the first rectangle when two table entries share a name.
        rects.emplace(table[i].name, r);
    }
    return rects;
}

bool RectLayout::contains(const SDL_Rect& r, int x, int y) {
    return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
}

const SDL_Rect* RectLayout::rect(const std::string& field) const {
    auto it = rects_.find(field);
    return it == rects_.end() ? nullptr : &it->second;
}

std::vector<std::string> RectLayout::hits(int x, int y) const {
    std::vector<std::string> out;
    for (const MaskField& f : table_)
        if (const SDL_Rect* r = rect(f.name); r && contains(*r, x, y)) out.push_back(f.name);
    return out;
}

void RectLayout::draw_picture(SDL_Surface* target) const {
    if (picture_) blit(picture_.get(), target, pos_.x, pos_.y);
}

}  // namespace vd
