#include "world/letterbox_scaler.h"

#include <cstring>

#include "gfx/surface.h"
#include "world/letterbox.h"

namespace vd {

namespace {

// Both hold their colour in the same three bytes of a 32-bit pixel.
bool same_colour_layout(const SDL_Surface* world, const SDL_Surface* screen) {
    const SDL_PixelFormat* f = screen->format;
    return world->format->format == SDL_PIXELFORMAT_ARGB8888 && f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u &&
           f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu && !SDL_MUSTLOCK(screen) && !SDL_MUSTLOCK(world);
}

Uint32* row_of(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// Which source index SDL's nearest-neighbour scaler takes for each of `dst` pixels out of `src`:
// a strip whose pixels hold their own index, scaled by SDL.
std::vector<int> sdl_mapping(int src, int dst, bool across) {
    SurfacePtr strip(SDL_CreateRGBSurfaceWithFormat(0, across ? src : 1, across ? 1 : src, 32, SDL_PIXELFORMAT_ARGB8888));
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, across ? dst : 1, across ? 1 : dst, 32, SDL_PIXELFORMAT_RGB888));
    std::vector<int> mapping;
    if (!strip || !out) return mapping;
    for (int i = 0; i < src; ++i) row_of(strip.get(), across ? 0 : i)[across ? i : 0] = 0xFF000000u | static_cast<Uint32>(i);
    SDL_SetSurfaceBlendMode(strip.get(), SDL_BLENDMODE_NONE);
    SDL_Rect target{0, 0, out->w, out->h};
    if (SDL_BlitScaled(strip.get(), nullptr, out.get(), &target) != 0) return mapping;
    for (int i = 0; i < dst; ++i) {
        const int index = static_cast<int>(row_of(out.get(), across ? 0 : i)[across ? i : 0] & 0x00FFFFFFu);
        if (index < 0 || index >= src) return {};
        mapping.push_back(index);
    }
    return mapping;
}

}  // namespace

void LetterboxScaler::present(SDL_Surface* world, SDL_Surface* screen) {
    if (!world || !screen) return;
    // Everything was blended onto a surface cleared to transparent black (or an opaque backdrop),
    // so its colour channels already hold the picture over black: a plain copy shows the same as
    // blending onto the black window.
    if (copy_same_size(world, screen)) return;
    const Letterbox box = Letterbox::for_window(screen->w, screen->h);
    // Black bars only where the picture leaves some.
    if (box.x_offset != 0 || box.y_offset != 0 || box.scaled_width != screen->w || box.scaled_height != screen->h)
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Rect target{box.x_offset, box.y_offset, box.scaled_width, box.scaled_height};
    if (scale_by_table(world, screen, target)) return;
    SDL_SetSurfaceBlendMode(world, SDL_BLENDMODE_NONE);
    SDL_BlitScaled(world, nullptr, screen, &target);
    SDL_SetSurfaceBlendMode(world, SDL_BLENDMODE_BLEND);
}

bool LetterboxScaler::shows_unchanged(const SDL_Surface* world, const SDL_Surface* screen) {
    return world && screen && screen->w == world->w && screen->h == world->h && same_colour_layout(world, screen);
}

bool LetterboxScaler::copy_same_size(SDL_Surface* world, SDL_Surface* screen) const {
    if (!shows_unchanged(world, screen)) return false;
    const auto row_bytes = static_cast<std::size_t>(world->w) * 4;
    for (int y = 0; y < world->h; ++y) std::memcpy(row_of(screen, y), row_of(world, y), row_bytes);
    return true;
}

void LetterboxScaler::learn_mapping(int src_w, int src_h, int dst_w, int dst_h) {
    src_w_ = src_w;
    src_h_ = src_h;
    dst_w_ = dst_w;
    dst_h_ = dst_h;
    source_x_ = sdl_mapping(src_w, dst_w, true);
    source_y_ = sdl_mapping(src_h, dst_h, false);
}

bool LetterboxScaler::scale_by_table(SDL_Surface* world, SDL_Surface* screen, const SDL_Rect& target) {
    if (!same_colour_layout(world, screen) || target.w <= 0 || target.h <= 0 || target.x < 0 || target.y < 0 ||
        target.x + target.w > screen->w || target.y + target.h > screen->h)
        return false;
    if (src_w_ != world->w || src_h_ != world->h || dst_w_ != target.w || dst_h_ != target.h)
        learn_mapping(world->w, world->h, target.w, target.h);
    if (static_cast<int>(source_x_.size()) != target.w || static_cast<int>(source_y_.size()) != target.h) return false;
    const int* sx = source_x_.data();
    for (int y = 0; y < target.h; ++y) {
        Uint32* out = row_of(screen, target.y + y) + target.x;
        if (y > 0 && source_y_[static_cast<std::size_t>(y)] == source_y_[static_cast<std::size_t>(y - 1)]) {
            std::memcpy(out, row_of(screen, target.y + y - 1) + target.x, static_cast<std::size_t>(target.w) * 4);
            continue;
        }
        const Uint32* in = row_of(world, source_y_[static_cast<std::size_t>(y)]);
        for (int x = 0; x < target.w; ++x) out[x] = in[sx[x]];
    }
    return true;
}

}  // namespace vd
