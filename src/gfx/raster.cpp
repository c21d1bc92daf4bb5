/*
 * Transforms and draws on SDL surfaces. The copying operations read their source through ArgbView,
 * so any format works, and return a new ARGB8888 surface; the drawing operations change dst in
 * place. Curves and thick lines go through SDL2_gfx on a SoftwareRenderer wrapped round dst for
 * one call, while rectangles use fills and blits. A null surface makes each one return early.
 */
#include "gfx/raster.h"

#include <SDL2_gfxPrimitives.h>
#include <SDL2_rotozoom.h>

#include <algorithm>
#include <cstring>

namespace vd {
namespace {

// ARGB8888 view of any surface: the surface itself when it already is, a converted copy otherwise.
struct ArgbView {
    // Holds the converted copy when one is made, keeping s valid for the view's lifetime; empty
    // when s is the caller's own surface.
    SurfacePtr owned;
    const SDL_Surface* s = nullptr;
    explicit ArgbView(const SDL_Surface* src) {
        if (src && src->format->format == SDL_PIXELFORMAT_ARGB8888) {
            s = src;
        } else if (src) {
            owned = copy_surface(src);
            s = owned.get();
        }
    }
};

// Rows are reached through pitch rather than w * 4, since a surface may pad its rows.
const Uint32* row(const SDL_Surface* s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
}
Uint32* row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
}

struct SoftwareRenderer {
    SDL_Renderer* r;
    // Draws straight into dst's pixels; r is null when SDL cannot make one, and each caller checks
    // that.
    explicit SoftwareRenderer(SDL_Surface* dst) : r(SDL_CreateSoftwareRenderer(dst)) {}
    ~SoftwareRenderer() {
        if (r) SDL_DestroyRenderer(r);
    }
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;
};

// Narrows r to its part inside dst; false when nothing is left, including for zero or negative
// sizes.
bool clip(const SDL_Surface* dst, SDL_Rect& r) {
    SDL_Rect bounds{0, 0, dst->w, dst->h};
    SDL_Rect out;
    if (!SDL_IntersectRect(&r, &bounds, &out)) return false;
    r = out;
    return true;
}

}  // namespace

SurfacePtr scale(const SDL_Surface* src, int w, int h) {
    // The output is made before the checks, so a null or empty source still yields a transparent
    // surface of the asked size.
    SurfacePtr out = create_surface(std::max(w, 0), std::max(h, 0));
    ArgbView in(src);
    if (!out || !in.s || w <= 0 || h <= 0 || in.s->w <= 0 || in.s->h <= 0) return out;
    std::vector<int> xs(static_cast<size_t>(w));
    // Output column x reads source column x * srcW / w, rounded down: a 4-pixel source scaled to
    // 10 reads columns 0,0,0,1,1,2,2,2,3,3. The long long keeps the product from overflowing.
    for (int x = 0; x < w; ++x) xs[static_cast<size_t>(x)] = static_cast<int>(static_cast<long long>(x) * in.s->w / w);
    for (int y = 0; y < h; ++y) {
        const Uint32* s = row(in.s, static_cast<int>(static_cast<long long>(y) * in.s->h / h));
        Uint32* d = row(out.get(), y);
        for (int x = 0; x < w; ++x) d[x] = s[xs[static_cast<size_t>(x)]];
    }
    return out;
}

SurfacePtr smooth_scale(const SDL_Surface* src, int w, int h) {
    ArgbView in(src);
    if (!in.s || w <= 0 || h <= 0 || in.s->w <= 0 || in.s->h <= 0) return create_surface(std::max(w, 0), std::max(h, 0));
    SurfacePtr out = create_surface(w, h);
    // The stretch reads a copy of the view; when it fails, the nearest-neighbour result is
    // returned instead.
    SurfacePtr source = copy_surface(in.s);
    if (SDL_SoftStretchLinear(source.get(), nullptr, out.get(), nullptr) != 0) return scale(in.s, w, h);
    return out;
}

SurfacePtr flip_horizontal(const SDL_Surface* src) {
    ArgbView in(src);
    if (!in.s) return nullptr;
    SurfacePtr out = create_surface(in.s->w, in.s->h);
    for (int y = 0; y < in.s->h; ++y) {
        const Uint32* s = row(in.s, y);
        Uint32* d = row(out.get(), y);
        // Destination column x takes source column w - 1 - x, so for width 5 column 0 reads 4.
        for (int x = 0; x < in.s->w; ++x) d[x] = s[in.s->w - 1 - x];
    }
    return out;
}

SurfacePtr rotate(const SDL_Surface* src, double degrees) {
    ArgbView in(src);
    if (!in.s) return nullptr;
    SurfacePtr source = copy_surface(in.s);
    // Blending is turned off on the copy given to rotozoomSurface; to_argb then converts its
    // result if needed and turns blending on.
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    SurfacePtr rotated(rotozoomSurface(source.get(), degrees, 1.0, SMOOTHING_OFF));
    return to_argb(std::move(rotated));
}

void blit(const SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    if (!src || !dst) return;
    SDL_Rect at{x, y, 0, 0};
    SDL_BlitSurface(const_cast<SDL_Surface*>(src), nullptr, dst, &at);
}

void blit_region(const SDL_Surface* src, const SDL_Rect& area, SDL_Surface* dst, int x, int y) {
    if (!src || !dst) return;
    // SDL_BlitSurface writes the clipped rectangles back into its arguments, so copies are passed;
    // at's w and h are not read.
    SDL_Rect from = area;
    SDL_Rect at{x, y, 0, 0};
    SDL_BlitSurface(const_cast<SDL_Surface*>(src), &from, dst, &at);
}

void fill_rect(SDL_Surface* dst, const SDL_Rect& rect, SDL_Color c) {
    if (!dst) return;
    SDL_Rect r = rect;
    // Empty rectangles are dropped and SDL_FillRect clips the rest; the colour's alpha is written
    // into the pixels, not blended.
    if (r.w <= 0 || r.h <= 0) return;
    SDL_FillRect(dst, &r, SDL_MapRGBA(dst->format, c.r, c.g, c.b, c.a));
}

void fill_rect_blend(SDL_Surface* dst, const SDL_Rect& rect, SDL_Color c) {
    if (!dst) return;
    // Opaque colours replace pixels outright and clear ones change nothing, so only alphas 1..254
    // reach the blended path.
    if (c.a == 255) return fill_rect(dst, rect, c);
    if (c.a == 0) return;
    SDL_Rect r = rect;
    if (!clip(dst, r)) return;
    // A band of a few rows is blitted down the rectangle: the same blend as one patch of the
    // rectangle's size, without allocating a window-sized picture for a window-sized dimming.
    constexpr int BAND = 16;
    // The patch is at most BAND rows tall: a rectangle 40 rows high is covered by blits of 16, 16
    // and 8 rows.
    SurfacePtr patch = create_surface(r.w, std::min(r.h, BAND));
    if (!patch) return;
    SDL_FillRect(patch.get(), nullptr, SDL_MapRGBA(patch->format, c.r, c.g, c.b, c.a));
    for (int y = 0; y < r.h; y += BAND) {
        SDL_Rect part{0, 0, r.w, std::min(BAND, r.h - y)};
        SDL_Rect at{r.x, r.y + y, part.w, part.h};
        SDL_BlitSurface(patch.get(), &part, dst, &at);
    }
}

void draw_rect(SDL_Surface* dst, const SDL_Rect& rect, SDL_Color c, int width, int radius) {
    if (!dst || rect.w <= 0 || rect.h <= 0 || width <= 0) return;
    if (radius <= 0) {
        // Top and bottom bands span the full width, and the side bands fill only the rows between
        // them, so no pixel is blended twice: a 10×6 rectangle of width 2 gets 10×2 bands and 2×2
        // sides.
        int wx = std::min(width, rect.w), wy = std::min(width, rect.h);
        fill_rect_blend(dst, {rect.x, rect.y, rect.w, wy}, c);
        fill_rect_blend(dst, {rect.x, rect.y + rect.h - wy, rect.w, wy}, c);
        fill_rect_blend(dst, {rect.x, rect.y + wy, wx, rect.h - 2 * wy}, c);
        fill_rect_blend(dst, {rect.x + rect.w - wx, rect.y + wy, wx, rect.h - 2 * wy}, c);
        return;
    }
    SoftwareRenderer sr(dst);
    if (!sr.r) return;
    // Each ring i is a one-pixel outline inset by i, and its radius shrinks with the inset, capped
    // at half the smaller side: radius 5 and width 3 on a 20×8 rectangle give radii 4, 3 and 2.
    for (int i = 0; i < width && 2 * i < std::min(rect.w, rect.h); ++i) {
        int rad = std::max(0, std::min(radius - i, std::min(rect.w, rect.h) / 2 - i));
        roundedRectangleRGBA(sr.r, static_cast<Sint16>(rect.x + i), static_cast<Sint16>(rect.y + i),
                             static_cast<Sint16>(rect.x + rect.w - 1 - i), static_cast<Sint16>(rect.y + rect.h - 1 - i),
                             static_cast<Sint16>(rad), c.r, c.g, c.b, c.a);
    }
}

void fill_rounded_rect(SDL_Surface* dst, const SDL_Rect& rect, SDL_Color c, int radius) {
    if (!dst || rect.w <= 0 || rect.h <= 0) return;
    if (radius <= 0) return fill_rect_blend(dst, rect, c);
    SoftwareRenderer sr(dst);
    if (!sr.r) return;
    // The radius is capped at half the smaller side: a radius of 8 on a 30×10 box becomes 5.
    int rad = std::min(radius, std::min(rect.w, rect.h) / 2);
    roundedBoxRGBA(sr.r, static_cast<Sint16>(rect.x), static_cast<Sint16>(rect.y), static_cast<Sint16>(rect.x + rect.w - 1),
                   static_cast<Sint16>(rect.y + rect.h - 1), static_cast<Sint16>(rad), c.r, c.g, c.b, c.a);
}

void fill_circle(SDL_Surface* dst, int cx, int cy, int radius, SDL_Color c) {
    if (!dst || radius <= 0) return;
    SoftwareRenderer sr(dst);
    if (!sr.r) return;
    filledCircleRGBA(sr.r, static_cast<Sint16>(cx), static_cast<Sint16>(cy), static_cast<Sint16>(radius), c.r, c.g, c.b, c.a);
}

void draw_line(SDL_Surface* dst, int x1, int y1, int x2, int y2, SDL_Color c, int width) {
    if (!dst || width <= 0) return;
    SoftwareRenderer sr(dst);
    if (!sr.r) return;
    if (width == 1)
        lineRGBA(sr.r, static_cast<Sint16>(x1), static_cast<Sint16>(y1), static_cast<Sint16>(x2), static_cast<Sint16>(y2), c.r, c.g, c.b, c.a);
    else
        thickLineRGBA(sr.r, static_cast<Sint16>(x1), static_cast<Sint16>(y1), static_cast<Sint16>(x2), static_cast<Sint16>(y2),
                      static_cast<Uint8>(std::min(width, 255)), c.r, c.g, c.b, c.a);
}

void set_alpha(SDL_Surface* surface, Uint8 alpha) {
    if (surface) SDL_SetSurfaceAlphaMod(surface, alpha);
}

SDL_Color get_pixel(const SDL_Surface* surface, int x, int y) {
    SDL_Color c{0, 0, 0, 0};
    // With no surface, or outside it, the result is transparent black.
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return c;
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch +
                     static_cast<size_t>(x) * surface->format->BytesPerPixel;
    Uint32 value = 0;
    // Only BytesPerPixel bytes are copied, so the read stays inside the pixel for formats narrower
    // than 4 bytes.
    std::memcpy(&value, p, surface->format->BytesPerPixel);
    SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace vd
