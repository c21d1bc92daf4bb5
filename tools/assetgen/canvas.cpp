/*
 * Stores an RGBA picture as a row-major vector of width × height pixels and draws on it in integer
 * pixel coordinates. Writes go through set or blend, or through loops already clamped to the
 * picture, so coordinates outside it are dropped rather than wrapped. Shape fills test each pixel
 * at its centre (x + 0.5, y + 0.5) and composite with blend, while clear, fill_rect, set and paste
 * overwrite. crop, mirrored and the two scalers build new canvases and leave the source unchanged.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace vd::gen {

// The pixel count is computed in size_t, so width × height is not multiplied in int. Every pixel
// starts as fill.
Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

// Reads outside the picture return Rgba{}, the same value new canvases are filled with by default,
// which crop and outline rely on at the borders.
Rgba Canvas::get(int x, int y) const {
    if (!inside(x, y)) {
        return Rgba{};
    }
    // Row-major indexing: pixel (x, y) sits at y × width + x.
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Canvas::set(int x, int y, Rgba c) {
    if (inside(x, y)) {
        pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
    }
}

void Canvas::blend(int x, int y, Rgba c) {
    if (!inside(x, y) || c.a == 0) {
        return;
    }
    Rgba& d = pixels_[static_cast<std::size_t>(y) * width_ + x];
    // An opaque source replaces the pixel. So does any source over a fully transparent
    // destination, because the formula below then reduces to the source colour: with da = 0, oa =
    // sa and each channel is s·sa/sa.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    // Worked example: a channel of 200 at alpha 128 (sa ≈ 0.502) over an opaque 100 gives oa = 1.0
    // and 200·0.502 + 100·0.498 ≈ 150. Two half-transparent layers (sa = da = 0.5) give oa = 0.75,
    // stored as alpha ≈ 191.
    const double sa = c.a / 255.0;
    const double da = d.a / 255.0;
    const double oa = sa + da * (1.0 - sa);
    auto ch = [&](std::uint8_t s, std::uint8_t dd) {
        return clamp_byte((s * sa + dd * da * (1.0 - sa)) / oa);
    };
    d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), clamp_byte(oa * 255.0)};
}

void Canvas::clear(Rgba c) { std::fill(pixels_.begin(), pixels_.end(), c); }

// Clamps the row and column ranges to the canvas once, so the loop can index directly. A zero or
// negative w or h draws nothing.
void Canvas::fill_rect(int x, int y, int w, int h, Rgba c) {
    for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx) {
            pixels_[static_cast<std::size_t>(yy) * width_ + xx] = c;
        }
    }
}

void Canvas::blend_rect(int x, int y, int w, int h, Rgba c) {
    for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx) {
            blend(xx, yy, c);
        }
    }
}

// Draws four overlapping bands, top, bottom, left and right, so the corners are written twice. For
// x = 0, w = 10, thickness = 2 the side bands cover columns 0–1 and 8–9.
void Canvas::frame_rect(int x, int y, int w, int h, Rgba c, int thickness) {
    fill_rect(x, y, w, thickness, c);
    fill_rect(x, y + h - thickness, w, thickness, c);
    fill_rect(x, y, thickness, h, c);
    fill_rect(x + w - thickness, y, thickness, h, c);
}

// Rows are tested at their centre line y + 0.5, and rows whose centre falls outside the ellipse
// are skipped. A zero or negative radius draws nothing.
void Canvas::fill_ellipse(double cx, double cy, double rx, double ry, Rgba c) {
    if (rx <= 0 || ry <= 0) {
        return;
    }
    const int y0 = static_cast<int>(std::floor(cy - ry));
    const int y1 = static_cast<int>(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        if (dy * dy > 1.0) {
            continue;
        }
        // half is the ellipse's half-width on this row. A pixel is covered when its centre lies in
        // [cx − half, cx + half]. Example: cx = 10, half = 2 gives xa = ceil(7.5) = 8 and xb =
        // floor(11.5) = 11, so pixels 8–11, whose centres 8.5–11.5 lie inside.
        const double half = rx * std::sqrt(1.0 - dy * dy);
        const int xa = static_cast<int>(std::ceil(cx - half - 0.5));
        const int xb = static_cast<int>(std::floor(cx + half - 0.5));
        for (int x = xa; x <= xb; ++x) {
            blend(x, y, c);
        }
    }
}

void Canvas::fill_capsule(double x1, double y1, double x2, double y2, double radius, Rgba c) {
    // The bounding box is padded one pixel beyond the radius, so flooring and ceiling never cut
    // off the round caps.
    const int minx = static_cast<int>(std::floor(std::min(x1, x2) - radius - 1));
    const int maxx = static_cast<int>(std::ceil(std::max(x1, x2) + radius + 1));
    const int miny = static_cast<int>(std::floor(std::min(y1, y2) - radius - 1));
    const int maxy = static_cast<int>(std::ceil(std::max(y1, y2) + radius + 1));
    const double vx = x2 - x1;
    const double vy = y2 - y1;
    const double len2 = vx * vx + vy * vy;
    for (int y = miny; y <= maxy; ++y) {
        for (int x = minx; x <= maxx; ++x) {
            const double px = x + 0.5 - x1;
            const double py = y + 0.5 - y1;
            // t projects the pixel centre onto the segment. Clamping t to [0, 1] makes points
            // beyond either end measure their distance to that end point, which produces the round
            // caps. A zero-length segment (len2 == 0) becomes a disc around the start point.
            double t = len2 > 0 ? (px * vx + py * vy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double dx = px - t * vx;
            const double dy = py - t * vy;
            if (dx * dx + dy * dy <= radius * radius) {
                blend(x, y, c);
            }
        }
    }
}

// Integer error stepping that plots both end points. err balances horizontal against vertical
// progress, so one iteration can move x, y or both. Example (0,0)→(3,1): dx = 3, dy = −1, err = 2,
// plotting (0,0), (1,0), (2,1), (3,1).
void Canvas::line(int x1, int y1, int x2, int y2, Rgba c) {
    int dx = std::abs(x2 - x1);
    int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        blend(x1, y1, c);
        if (x1 == x2 && y1 == y2) {
            break;
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// xy holds flat x,y pairs, and an odd trailing value is ignored. Fewer than three vertices draws
// nothing.
void Canvas::fill_polygon(const std::vector<double>& xy, Rgba c) {
    const std::size_t n = xy.size() / 2;
    if (n < 3) {
        return;
    }
    double miny = xy[1];
    double maxy = xy[1];
    for (std::size_t i = 0; i < n; ++i) {
        miny = std::min(miny, xy[2 * i + 1]);
        maxy = std::max(maxy, xy[2 * i + 1]);
    }
    std::vector<double> xs;
    // Each row is scanned at its centre y + 0.5. Edge crossings are collected, sorted and filled
    // pairwise (even–odd rule).
    for (int y = static_cast<int>(std::floor(miny)); y <= static_cast<int>(std::ceil(maxy)); ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const double ax = xy[2 * i];
            const double ay = xy[2 * i + 1];
            const double bx = xy[2 * ((i + 1) % n)];
            const double by = xy[2 * ((i + 1) % n) + 1];
            // The half-open test (one end ≤ sy, the other > sy) counts a vertex shared by two
            // edges only once and never takes a horizontal edge, so by − ay is never zero in the
            // division.
            if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) {
                xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Uses the same pixel-centre rule as fill_ellipse: a pixel is filled when its centre
            // lies between the two crossings.
            const int xa = static_cast<int>(std::ceil(xs[k] - 0.5));
            const int xb = static_cast<int>(std::floor(xs[k + 1] - 0.5));
            for (int x = xa; x <= xb; ++x) {
                blend(x, y, c);
            }
        }
    }
}

void Canvas::fill_rounded_rect(int x, int y, int w, int h, int radius, Rgba c) {
    // The radius is capped at half the smaller side, so opposite corner arcs can touch but never
    // overlap.
    radius = std::min({radius, w / 2, h / 2});
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) {
            // Each pixel is measured against the nearest corner-circle centre. Pixels in the
            // middle bands map to themselves, so their distance is zero and they are always
            // filled. Example: x = 0, w = 10, radius = 3 gives centre column 3 for columns 0–2 and
            // centre column 6 for columns 7–9.
            const int cx = xx < x + radius ? x + radius : (xx >= x + w - radius ? x + w - radius - 1 : xx);
            const int cy = yy < y + radius ? y + radius : (yy >= y + h - radius ? y + h - radius - 1 : yy);
            const int dx = xx - cx;
            const int dy = yy - cy;
            if (dx * dx + dy * dy <= radius * radius) {
                blend(xx, yy, c);
            }
        }
    }
}

void Canvas::vertical_gradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
    for (int yy = 0; yy < h; ++yy) {
        // The fraction passed to mix runs from 0 on the top row to 1 on the bottom row; for h = 5
        // it is 0, 0.25, 0.5, 0.75, 1. A one-row gradient uses top only.
        const Rgba c = mix(top, bottom, h > 1 ? static_cast<double>(yy) / (h - 1) : 0.0);
        fill_rect(x, y + yy, w, 1, c);
    }
}

void Canvas::draw(const Canvas& src, int x, int y, bool mirror) {
    for (int sy = 0; sy < src.height(); ++sy) {
        for (int sx = 0; sx < src.width(); ++sx) {
            // When mirroring, source column width − 1 − sx is read. Fully transparent source
            // pixels are skipped.
            const Rgba c = src.get(mirror ? src.width() - 1 - sx : sx, sy);
            if (c.a != 0) {
                blend(x + sx, y + sy, c);
            }
        }
    }
}

void Canvas::paste(const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy) {
        for (int sx = 0; sx < src.width(); ++sx) {
            set(x + sx, y + sy, src.get(sx, sy));
        }
    }
}

// Parts of the requested area that lie outside this canvas come out as Rgba{}, because get returns
// that for outside reads.
Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            out.set(xx, yy, get(x + xx, y + yy));
        }
    }
    return out;
}

Canvas Canvas::mirrored() const {
    Canvas out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            out.set(width_ - 1 - x, y, get(x, y));
        }
    }
    return out;
}

Canvas Canvas::scaled_nearest(int w, int h) const {
    Canvas out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer source index: scaling 4 columns up to 8 maps target columns 0–7 to sources
            // 0,0,1,1,2,2,3,3.
            out.set(x, y, get(x * width_ / w, y * height_ / h));
        }
    }
    return out;
}

Canvas Canvas::scaled_smooth(int w, int h) const {
    // Box filter over the source area of each target pixel, alpha weighted.
    Canvas out(w, h);
    const double fx = static_cast<double>(width_) / w;
    const double fy = static_cast<double>(height_) / h;
    for (int y = 0; y < h; ++y) {
        // Each target pixel averages the source span [x0, x1) × [y0, y1), which is at least one
        // pixel wide so enlarging still samples a pixel. Example: shrinking 10 to 4 gives fx =
        // 2.5, and target x = 1 covers sources 2–4.
        const int y0 = static_cast<int>(y * fy);
        const int y1 = std::max(y0 + 1, static_cast<int>((y + 1) * fy));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(x * fx);
            const int x1 = std::max(x0 + 1, static_cast<int>((x + 1) * fx));
            double r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int yy = y0; yy < y1; ++yy) {
                for (int xx = x0; xx < x1; ++xx) {
                    const Rgba c = get(xx, yy);
                    // Colours are weighted by their alpha, so invisible pixels do not pull the
                    // average toward their RGB. Alpha itself is a plain mean over the n samples.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                    ++n;
                }
            }
            // A span with no coverage at all leaves the output pixel at its default.
            if (a > 0) {
                out.set(x, y, Rgba{clamp_byte(r / a), clamp_byte(g / a), clamp_byte(b / a), clamp_byte(a / n)});
            }
        }
    }
    return out;
}

void Canvas::outline(Rgba c, int alpha_threshold) {
    // Reads come from a snapshot, so pixels painted during this pass never count as opaque
    // neighbours. This keeps the outline one pixel wide.
    const Canvas before = *this;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (before.get(x, y).a >= alpha_threshold) {
                continue;
            }
            if (before.get(x - 1, y).a >= alpha_threshold || before.get(x + 1, y).a >= alpha_threshold ||
                before.get(x, y - 1).a >= alpha_threshold || before.get(x, y + 1).a >= alpha_threshold) {
                set(x, y, c);
            }
        }
    }
}

}  // namespace vd::gen
