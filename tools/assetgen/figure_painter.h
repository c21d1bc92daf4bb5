// Paints a layered figure: each part belongs to one layer (body, legs, feet, torso, head, hair, ...) and has a
// depth. Parts are shaded and outlined; when the layers are later stacked in the client's fixed order, a layer's
// pixel that lies behind a part of an earlier-stacked layer is cut away, so that every combination of layers
// stacks correctly (a hand in front of the shirt, hair behind the back).
#pragma once

#include <array>
#include <vector>

#include "canvas.h"

namespace vd::gen {

// Four tones of one material plus its outline colour.
struct Ramp {
    Rgba light, base, mid, dark, line;
};
Ramp make_ramp(Rgba base);

// A mask of pixels built from primitives (opaque where inside).
class Shape {
public:
    Shape(int w, int h) : mask_(w, h) {}
    Shape& capsule(double x1, double y1, double x2, double y2, double r);
    Shape& ellipse(double cx, double cy, double rx, double ry);
    Shape& polygon(const std::vector<double>& xy);
    Shape& rect(int x, int y, int w, int h);
    // Removes the pixels of another shape.
    Shape& subtract(const Shape& other);
    // Keeps only pixels with y in [y0, y1).
    Shape& clip_rows(int y0, int y1);
    Shape& clip_cols(int x0, int x1);
    bool has(int x, int y) const { return mask_.get(x, y).a > 0; }
    int width() const { return mask_.width(); }
    int height() const { return mask_.height(); }
    // Conservative bounds of the painted pixels (empty when x0 > x1).
    int x0() const { return x0_; }
    int y0() const { return y0_; }
    int x1() const { return x1_; }
    int y1() const { return y1_; }

private:
    void grow(double xa, double ya, double xb, double yb);

    Canvas mask_;
    int x0_ = 1 << 20, y0_ = 1 << 20, x1_ = -(1 << 20), y1_ = -(1 << 20);
};

enum class Layer { BODY, LEGS, FEET, TORSO, HEAD, HAIR, EXTRA, COUNT };

class FigurePainter {
public:
    FigurePainter(int w, int h);

    // Fills a shaded, outlined part; light comes from the upper left (lx, ly give the shading direction).
    void part(Layer layer, double z, const Shape& shape, const Ramp& ramp, bool outline = true);
    // A flat pixel on a layer at a depth (details such as eyes, seams).
    void dot(Layer layer, double z, int x, int y, Rgba c);
    // Depth-tested flat pixels of a shape (no shading or outline).
    void flat(Layer layer, double z, const Shape& shape, Rgba c);

    // The layer's pixels after cutting away what lies behind parts of layers stacked before it.
    Canvas layer(Layer layer) const;

private:
    struct Buffer {
        Canvas colour;
        std::vector<float> depth;
    };
    void put(Buffer& b, int x, int y, double z, Rgba c);

    int w_, h_;
    std::array<Buffer, static_cast<std::size_t>(Layer::COUNT)> buffers_;
};

}  // namespace vd::gen
