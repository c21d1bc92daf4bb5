#pragma once
// Raster operations on surfaces. Sources are never changed; new surfaces are ARGB8888.
#include "gfx/surface.h"

namespace vd {

SurfacePtr scale(const SDL_Surface* src, int w, int h);         // nearest neighbour
SurfacePtr smooth_scale(const SDL_Surface* src, int w, int h);  // bilinear
SurfacePtr flip_horizontal(const SDL_Surface* src);
SurfacePtr rotate(const SDL_Surface* src, double degrees);      // counter-clockwise; the surface grows to fit

// Draws src with its alpha (and its whole-surface alpha) at (x, y).
void blit(const SDL_Surface* src, SDL_Surface* dst, int x, int y);
void blit_region(const SDL_Surface* src, const SDL_Rect& area, SDL_Surface* dst, int x, int y);

void fill_rect(SDL_Surface* dst, const SDL_Rect& rect, SDL_Color color);        // replaces the pixels
void fill_rect_blend(SDL_Surface* dst, const SDL_Rect& rect, SDL_Color color);  // blends by color.a
// An outline `width` pixels wide inside the rectangle; rounded corners when radius > 0.
void draw_rect(SDL_Surface* dst, const SDL_Rect& rect, SDL_Color color, int width = 1, int radius = 0);
void fill_rounded_rect(SDL_Surface* dst, const SDL_Rect& rect, SDL_Color color, int radius);
void fill_circle(SDL_Surface* dst, int cx, int cy, int radius, SDL_Color color);
void draw_line(SDL_Surface* dst, int x1, int y1, int x2, int y2, SDL_Color color, int width = 1);

void set_alpha(SDL_Surface* surface, Uint8 alpha);  // whole-surface alpha
SDL_Color get_pixel(const SDL_Surface* surface, int x, int y);

}  // namespace vd
