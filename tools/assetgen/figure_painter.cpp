/*
 * Implements Shape masks and the depth-buffered FigurePainter. A Shape paints primitives in opaque
 * white into its own canvas and widens a padded bounding box, which the painter uses to limit its
 * scans. part, flat and dot all write through put into one colour-plus-depth buffer per layer. A
 * pixel is replaced when the new z is at least the stored depth. layer then reads a buffer out and
 * clears the pixels that an earlier layer covers with a nearer part.
 */
#include "figure_painter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vd::gen {

Ramp make_ramp(Rgba base) {
    // Ramp fields are light, base, mid, dark, line, so tones run from 1.22x the base down to 0.32x
    // for the outline.
    return Ramp{shade(base, 1.22), base, shade(base, 0.78), shade(base, 0.6), shade(base, 0.32)};
}

// The bounds start inverted, so the first call sets them. Each call pads by 1 px and clamps to the
// mask. Example: a capsule from (10,10) to (20,10) with r = 3 grows by (7,7)-(23,13), giving x0 =
// 6, y0 = 6, x1 = 24, y1 = 14.
void Shape::grow(double xa, double ya, double xb, double yb) {
    x0_ = std::max(0, std::min(x0_, static_cast<int>(std::floor(std::min(xa, xb))) - 1));
    y0_ = std::max(0, std::min(y0_, static_cast<int>(std::floor(std::min(ya, yb))) - 1));
    x1_ = std::min(mask_.width() - 1, std::max(x1_, static_cast<int>(std::ceil(std::max(xa, xb))) + 1));
    y1_ = std::min(mask_.height() - 1, std::max(y1_, static_cast<int>(std::ceil(std::max(ya, yb))) + 1));
}

Shape& Shape::capsule(double x1, double y1, double x2, double y2, double r) {
    grow(std::min(x1, x2) - r, std::min(y1, y2) - r, std::max(x1, x2) + r, std::max(y1, y2) + r);
    mask_.fill_capsule(x1, y1, x2, y2, r, rgb(255, 255, 255));
    return *this;
}

Shape& Shape::ellipse(double cx, double cy, double rx, double ry) {
    grow(cx - rx, cy - ry, cx + rx, cy + ry);
    mask_.fill_ellipse(cx, cy, rx, ry, rgb(255, 255, 255));
    return *this;
}

Shape& Shape::polygon(const std::vector<double>& xy) {
    // Vertices are read as x,y pairs; a trailing odd value is ignored by the loop bound.
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
        grow(xy[i], xy[i + 1], xy[i], xy[i + 1]);
    }
    mask_.fill_polygon(xy, rgb(255, 255, 255));
    return *this;
}

Shape& Shape::rect(int x, int y, int w, int h) {
    grow(x, y, x + w, y + h);
    mask_.fill_rect(x, y, w, h, rgb(255, 255, 255));
    return *this;
}

// Scans the whole mask rather than the bounds, and leaves the bounds as they were, so they stay a
// superset of the painted pixels.
Shape& Shape::subtract(const Shape& other) {
    for (int y = 0; y < mask_.height(); ++y) {
        for (int x = 0; x < mask_.width(); ++x) {
            if (other.has(x, y)) {
                mask_.set(x, y, Rgba{});
            }
        }
    }
    return *this;
}

// Clears whole rows outside the range but keeps the bounds, which stay conservative.
Shape& Shape::clip_rows(int y0, int y1) {
    for (int y = 0; y < mask_.height(); ++y) {
        if (y < y0 || y >= y1) {
            mask_.fill_rect(0, y, mask_.width(), 1, Rgba{});
        }
    }
    return *this;
}

Shape& Shape::clip_cols(int x0, int x1) {
    for (int x = 0; x < mask_.width(); ++x) {
        if (x < x0 || x >= x1) {
            mask_.fill_rect(x, 0, 1, mask_.height(), Rgba{});
        }
    }
    return *this;
}

FigurePainter::FigurePainter(int w, int h) : w_(w), h_(h) {
    for (Buffer& b : buffers_) {
        b.colour = Canvas(w, h);
        // Depth starts at minus infinity so the first write to any pixel always passes the test.
        b.depth.assign(static_cast<std::size_t>(w) * h, -std::numeric_limits<float>::infinity());
    }
}

void FigurePainter::put(Buffer& b, int x, int y, double z, Rgba c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) {
        return;
    }
    float& d = b.depth[static_cast<std::size_t>(y) * w_ + x];
    // Using >= lets a later part at equal depth overwrite an earlier one.
    if (z >= d) {
        d = static_cast<float>(z);
        b.colour.set(x, y, c);
    }
}

void FigurePainter::part(Layer layer, double z, const Shape& s, const Ramp& ramp, bool outline) {
    Buffer& b = buffers_[static_cast<std::size_t>(layer)];
    // The scan extends 1 px past the bounds so the outline ring outside the shape is reached.
    for (int y = std::max(0, s.y0() - 1); y <= std::min(h_ - 1, s.y1() + 1); ++y) {
        for (int x = std::max(0, s.x0() - 1); x <= std::min(w_ - 1, s.x1() + 1); ++x) {
            if (s.has(x, y)) {
                // Tone from the distance to the shape's edge towards the light (upper left) and away from it.
                Rgba c = ramp.base;
                // A pixel is dark when its right or lower-right neighbour is outside, mid when
                // that is true two pixels out, and light on an upper or upper-left edge. Every
                // other pixel is base. Shading is one pixel deep per band.
                if (!s.has(x + 1, y + 1) || !s.has(x + 1, y)) {
                    c = ramp.dark;
                } else if (!s.has(x + 2, y + 2) || !s.has(x + 2, y)) {
                    c = ramp.mid;
                } else if (!s.has(x - 1, y - 1) || !s.has(x, y - 1)) {
                    c = ramp.light;
                }
                put(b, x, y, z, c);
            } else if (outline && (s.has(x - 1, y) || s.has(x + 1, y) || s.has(x, y - 1) || s.has(x, y + 1))) {
                put(b, x, y, z, ramp.line);
            }
        }
    }
}

void FigurePainter::dot(Layer layer, double z, int x, int y, Rgba c) {
    put(buffers_[static_cast<std::size_t>(layer)], x, y, z, c);
}

void FigurePainter::flat(Layer layer, double z, const Shape& s, Rgba c) {
    Buffer& b = buffers_[static_cast<std::size_t>(layer)];
    // Scans only the bounds, unpadded, since no outline is drawn.
    for (int y = std::max(0, s.y0()); y <= std::min(h_ - 1, s.y1()); ++y) {
        for (int x = std::max(0, s.x0()); x <= std::min(w_ - 1, s.x1()); ++x) {
            if (s.has(x, y)) {
                put(b, x, y, z, c);
            }
        }
    }
}

Canvas FigurePainter::layer(Layer layer) const {
    const std::size_t li = static_cast<std::size_t>(layer);
    Canvas out = buffers_[li].colour;
    // EXTRA is returned whole, without any cutting.
    if (layer == Layer::EXTRA) {
        return out;
    }
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const std::size_t p = static_cast<std::size_t>(y) * w_ + x;
            if (out.get(x, y).a == 0) {
                continue;
            }
            // Only layers with a lower enum index count as stacked earlier, so BODY is never cut.
            // A pixel is cleared when one of those layers has a visible pixel there at a greater
            // depth.
            for (std::size_t e = 0; e < li; ++e) {
                if (buffers_[e].colour.get(x, y).a > 0 && buffers_[e].depth[p] > buffers_[li].depth[p]) {
                    out.set(x, y, Rgba{});
                    break;
                }
            }
        }
    }
    return out;
}

}  // namespace vd::gen
