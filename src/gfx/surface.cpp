/*
 * Makes and converts surfaces owned by SurfacePtr; each non-null surface returned is ARGB8888 with
 * alpha blending on.
 */
#include "gfx/surface.h"

namespace vd {

SurfacePtr create_surface(int w, int h) {
    // Negative sizes become 0.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w < 0 ? 0 : w, h < 0 ? 0 : h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (s) {
        SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
        // Filling with 0, alpha included, leaves every pixel fully transparent.
        SDL_FillRect(s.get(), nullptr, 0);
    }
    return s;
}

SurfacePtr copy_surface(const SDL_Surface* s) {
    if (!s) return nullptr;
    SurfacePtr out(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(s), SDL_PIXELFORMAT_ARGB8888, 0));
    if (out) SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_BLEND);
    return out;
}

SurfacePtr to_argb(SurfacePtr s) {
    if (!s) return nullptr;
    // A surface already in ARGB8888 is kept as it is, with blending turned on, rather than copied.
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) {
        SDL_SetSurfaceBlendMode(s.get(), SDL_BLENDMODE_BLEND);
        return s;
    }
    return copy_surface(s.get());
}

}  // namespace vd
