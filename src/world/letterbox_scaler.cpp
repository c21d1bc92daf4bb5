#include "world/letterbox_scaler.h"

#include <cstring>
#include <iterator>
#include <tuple>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "gfx/surface.h"
#include "world/letterbox.h"

namespace vd {

namespace {

// The screen holds its colour in the same three bytes of a 32-bit pixel as an ARGB8888 world.
bool screen_layout_is_argb(const SDL_Surface* screen) {
    const SDL_PixelFormat* f = screen->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu &&
           !SDL_MUSTLOCK(screen);
}

// Both hold their colour in the same three bytes of a 32-bit pixel.
bool same_colour_layout(const SDL_Surface* world, const SDL_Surface* screen) {
    return world->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(world) && screen_layout_is_argb(screen);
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

// Which entry of `repeats` the whole column table follows from its start, and how many columns
// (a multiple of four) it covers without reading past the source row; -1 and 0 when none.
template <typename Repeat>
std::pair<int, int> find_repeat(const std::vector<int>& source_x, int src_w, const Repeat* repeats, int count) {
    const int groups = static_cast<int>(source_x.size()) / 4;
    for (int r = 0; r < count; ++r) {
        const Repeat& repeat = repeats[r];
        int covered = 0;
        bool follows = true;
        for (int g = 0; g < groups && follows; ++g) {
            const int first = source_x[static_cast<std::size_t>(g) * 4];
            follows = first == source_x[0] + g * repeat.step;
            for (int i = 0; i < 4 && follows; ++i)
                follows = source_x[static_cast<std::size_t>(g) * 4 + static_cast<std::size_t>(i)] == first + repeat.offsets[i];
            // The two loads read eight source pixels from the group's first.
            if (follows && first + 8 <= src_w) covered = (g + 1) * 4;
        }
        if (follows && covered > 0) return {r, covered};
    }
    return {-1, 0};
}

#ifdef __SSE2__
// Four window pixels from `in`: the first load at the group's first source pixel, the second
// `second` pixels on, and `Order` picking two of each.
template <int Second, int Order>
void shuffle_columns(Uint32* out, const Uint32* in, const int* source_x, int columns) {
    for (int x = 0; x < columns; x += 4) {
        const Uint32* from = in + source_x[x];
        const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + Second)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_castps_si128(_mm_shuffle_ps(a, b, Order)));
    }
}
#endif

}  // namespace

// SDL's two thirds take source columns 0, 2, 3, 5 of every six; its half takes 0, 2, 4, 6 of
// every eight.
const LetterboxScaler::Repeat LetterboxScaler::REPEATS[] = {{{0, 2, 3, 5}, 6}, {{0, 2, 4, 6}, 8}};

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

bool LetterboxScaler::shows_unchanged(int world_w, int world_h, const SDL_Surface* screen) {
    return screen && screen->w == world_w && screen->h == world_h && screen_layout_is_argb(screen);
}

bool LetterboxScaler::copy_same_size(SDL_Surface* world, SDL_Surface* screen) const {
    if (!shows_unchanged(world, screen)) return false;
    const auto row_bytes = static_cast<std::size_t>(world->w) * 4;
    for (int y = 0; y < world->h; ++y) std::memcpy(row_of(screen, y), row_of(world, y), row_bytes);
    return true;
}

const Uint8* LetterboxScaler::shown_rows(const SDL_Surface* world, const SDL_Surface* screen) {
    if (!world || !screen || shows_unchanged(world, screen) || !same_colour_layout(world, screen)) return nullptr;
    const Letterbox box = Letterbox::for_window(screen->w, screen->h);
    if (box.scaled_width <= 0 || box.scaled_height <= 0 || box.x_offset < 0 || box.y_offset < 0) return nullptr;
    if (src_w_ != world->w || src_h_ != world->h || dst_w_ != box.scaled_width || dst_h_ != box.scaled_height)
        learn_mapping(world->w, world->h, box.scaled_width, box.scaled_height);
    if (static_cast<int>(source_y_.size()) != box.scaled_height || static_cast<int>(shown_.size()) != world->h) return nullptr;
    return shown_.data();
}

void LetterboxScaler::learn_mapping(int src_w, int src_h, int dst_w, int dst_h) {
    src_w_ = src_w;
    src_h_ = src_h;
    dst_w_ = dst_w;
    dst_h_ = dst_h;
    source_x_ = sdl_mapping(src_w, dst_w, true);
    source_y_ = sdl_mapping(src_h, dst_h, false);
    std::tie(repeat_, repeat_columns_) = find_repeat(source_x_, src_w, REPEATS, static_cast<int>(std::size(REPEATS)));
    shown_.assign(source_y_.empty() ? 0 : static_cast<std::size_t>(src_h), 0);
    for (const int row : source_y_) shown_[static_cast<std::size_t>(row)] = 1;
}

void LetterboxScaler::scale_row(Uint32* out, const Uint32* in, int width) const {
    const int* sx = source_x_.data();
    int x = 0;
#ifdef __SSE2__
    // Two thirds: pixels 0 and 2 of the first load, 0 and 2 of the second (source pixels 3..6);
    // half: the same of source pixels 0..3 and 4..7.
    switch (repeat_) {
        case 0: shuffle_columns<3, _MM_SHUFFLE(2, 0, 2, 0)>(out, in, sx, repeat_columns_); x = repeat_columns_; break;
        case 1: shuffle_columns<4, _MM_SHUFFLE(2, 0, 2, 0)>(out, in, sx, repeat_columns_); x = repeat_columns_; break;
        default: break;
    }
#endif
    for (; x < width; ++x) out[x] = in[sx[x]];
}

bool LetterboxScaler::scale_by_table(SDL_Surface* world, SDL_Surface* screen, const SDL_Rect& target) {
    if (!same_colour_layout(world, screen) || target.w <= 0 || target.h <= 0 || target.x < 0 || target.y < 0 ||
        target.x + target.w > screen->w || target.y + target.h > screen->h)
        return false;
    if (src_w_ != world->w || src_h_ != world->h || dst_w_ != target.w || dst_h_ != target.h)
        learn_mapping(world->w, world->h, target.w, target.h);
    if (static_cast<int>(source_x_.size()) != target.w || static_cast<int>(source_y_.size()) != target.h) return false;
    for (int y = 0; y < target.h; ++y) {
        Uint32* out = row_of(screen, target.y + y) + target.x;
        if (y > 0 && source_y_[static_cast<std::size_t>(y)] == source_y_[static_cast<std::size_t>(y - 1)]) {
            std::memcpy(out, row_of(screen, target.y + y - 1) + target.x, static_cast<std::size_t>(target.w) * 4);
            continue;
        }
        scale_row(out, row_of(world, source_y_[static_cast<std::size_t>(y)]), target.w);
    }
    return true;
}

}  // namespace vd
