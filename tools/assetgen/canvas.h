// An RGBA picture in memory with the drawing operations the generator needs.
#pragma once

#include <cstdint>
#include <vector>

#include "colour.h"

namespace vd::gen {

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = Rgba{});

    int width() const { return width_; }
    int height() const { return height_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Rgba get(int x, int y) const;
    void set(int x, int y, Rgba c);
    // Alpha-composites c over the pixel ("over" operator).
    void blend(int x, int y, Rgba c);
    const std::vector<Rgba>& pixels() const { return pixels_; }
    std::vector<Rgba>& pixels() { return pixels_; }

    void clear(Rgba c = Rgba{});
    void fill_rect(int x, int y, int w, int h, Rgba c);
    void blend_rect(int x, int y, int w, int h, Rgba c);
    void frame_rect(int x, int y, int w, int h, Rgba c, int thickness = 1);
    void fill_ellipse(double cx, double cy, double rx, double ry, Rgba c);
    void fill_circle(double cx, double cy, double r, Rgba c) { fill_ellipse(cx, cy, r, r, c); }
    // A segment of the given thickness with round ends.
    void fill_capsule(double x1, double y1, double x2, double y2, double radius, Rgba c);
    void line(int x1, int y1, int x2, int y2, Rgba c);
    void fill_polygon(const std::vector<double>& xy, Rgba c);
    void fill_rounded_rect(int x, int y, int w, int h, int radius, Rgba c);
    void vertical_gradient(int x, int y, int w, int h, Rgba top, Rgba bottom);

    // Copies src with alpha compositing; optional mirroring.
    void draw(const Canvas& src, int x, int y, bool mirror = false);
    // Copies src replacing pixels (no compositing).
    void paste(const Canvas& src, int x, int y);
    Canvas crop(int x, int y, int w, int h) const;
    Canvas mirrored() const;
    Canvas scaled_nearest(int w, int h) const;
    Canvas scaled_smooth(int w, int h) const;

    // Paints colour c on every transparent pixel that touches an opaque one (4-neighbourhood).
    void outline(Rgba c, int alpha_threshold = 128);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba> pixels_;
};

}  // namespace vd::gen
