#pragma once
// The rectangle form of a colour-mask layout: each colour of the screen's table gives one
// rectangle, the bounding box of all its pixels, in screen coordinates.
#include "gfx/colour_mask.h"
#include "gfx/surface.h"

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace vd {

struct MaskField {
    std::string name;
    MaskRgb colour;
};

class RectLayout {
public:
    // `grow` pixels are added on every side of each rectangle (1 on the account creation screen).
    RectLayout(std::vector<MaskField> table, int grow);

    // Scales the picture (smoothly) and the mask (nearest pixel, from the mask as loaded) by
    // f = window_h * k / picture height, centres the picture in the window and finds the fields.
    void layout(const SDL_Surface* picture, const SDL_Surface* mask, int window_w, int window_h, double k);

    // Rectangles from a mask that is already at the picture's size, moved by `origin`: left and top
    // are the smallest column and row, width and height the largest minus the smallest, then grown.
    static std::map<std::string, SDL_Rect> compute_rects(const ColourMask& mask, const std::vector<MaskField>& table,
                                                         int grow, SDL_Point origin);
    // left <= x < left + width and top <= y < top + height.
    static bool contains(const SDL_Rect& r, int x, int y);

    const std::map<std::string, SDL_Rect>& fields_rects() const { return rects_; }
    const SDL_Rect* rect(const std::string& field) const;
    // Every field whose rectangle holds the point, in table order.
    std::vector<std::string> hits(int x, int y) const;
    const std::vector<MaskField>& table() const { return table_; }

    const SDL_Surface* picture() const { return picture_.get(); }
    SDL_Point picture_pos() const { return pos_; }
    void draw_picture(SDL_Surface* target) const;

private:
    std::vector<MaskField> table_;
    int grow_;
    SurfacePtr picture_;
    SDL_Point pos_{0, 0};
    std::map<std::string, SDL_Rect> rects_;
};

}  // namespace vd
