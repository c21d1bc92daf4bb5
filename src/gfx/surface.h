#pragma once
// Owners of SDL surfaces. Every surface the client makes is ARGB8888 with per-pixel alpha.
#include <SDL.h>

#include <memory>

namespace vd {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const noexcept { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
// For frames shared between figures (sheet caches).
using SharedSurface = std::shared_ptr<SDL_Surface>;

inline SharedSurface share(SurfacePtr s) { return SharedSurface(s.release(), SurfaceDeleter{}); }

// A transparent ARGB8888 surface that alpha-blends when drawn.
SurfacePtr create_surface(int w, int h);
// A new surface with the same pixels (ARGB8888).
SurfacePtr copy_surface(const SDL_Surface* s);
// Converts any surface to ARGB8888 with blending on (null in, null out).
SurfacePtr to_argb(SurfacePtr s);

}  // namespace vd
