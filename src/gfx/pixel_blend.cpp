/*
 * Learns, for each pair of target format and alpha, which of PixelBlend's formulas SDL's own blit
 * reproduces bit for bit. learn blends a table of known pixels with SDL, then recomputes each
 * pixel with over() for each candidate in turn. The answer is kept in learnt_, so each pair costs
 * one blit.
 */
#include "gfx/pixel_blend.h"

#include "gfx/surface.h"

namespace vd {

namespace {

// Rows are reached through pitch, since a row may be padded past w pixels; y is widened before the
// multiply.
Uint32* row_of(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}

}  // namespace

PixelBlend::Formula PixelBlend::formula_for(Uint8 alpha, Uint32 target_format) {
    const auto key = std::make_pair(target_format, alpha);
    auto found = learnt_.find(key);
    // A none result is stored too, so a pair SDL cannot blit is not tried again.
    if (found == learnt_.end()) found = learnt_.emplace(key, learn(alpha, target_format)).first;
    return found->second;
}

PixelBlend::Formula PixelBlend::learn(Uint8 alpha, Uint32 target_format) {
    // over() settles alpha 0 and 255 without any formula, so no blit is needed.
    if (alpha == 0 || alpha == 0xFF) return Formula::none;
    // Every source value over 256 destination values, channels mixed so that their differences
    // have both signs; on targets with alpha, over opaque and over clear destinations.
    constexpr int N = 256;
    SurfacePtr src(SDL_CreateRGBSurfaceWithFormat(0, N, 2 * N, 32, SDL_PIXELFORMAT_ARGB8888));
    SurfacePtr dst(SDL_CreateRGBSurfaceWithFormat(0, N, 2 * N, 32, target_format));
    if (!src || !dst || dst->format->BytesPerPixel != 4) return Formula::none;
    const bool has_alpha = dst->format->Amask != 0;
    const auto src_pixel = [&](int i, int j) {
        // Red runs up x and blue down it, so channel differences take both signs; for x = 10 the
        // source is red 10, green j, blue 245.
        return (Uint32{alpha} << 24) | (Uint32(i) << 16) | (Uint32(j) << 8) | Uint32(255 - i);
    };
    const auto dst_pixel = [&](int i, int j, bool clear) {
        return (clear ? 0u : 0xFF000000u) | (Uint32(j) << 16) | (Uint32(i) << 8) | Uint32((i * 7 + j * 13) & 0xFF);
    };
    for (int y = 0; y < 2 * N; ++y)
        for (int x = 0; x < N; ++x) {
            row_of(src.get(), y)[x] = src_pixel(x, y % N);
            // Rows from N on get a clear destination only when the target keeps alpha; otherwise
            // both halves are the same opaque test.
            row_of(dst.get(), y)[x] = dst_pixel(x, y % N, y >= N && has_alpha);
        }
    SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
    if (SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr) != 0) return Formula::none;
    // A target without an alpha mask has no meaningful top byte, so only colour bits are compared.
    const Uint32 compared = has_alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    for (const Formula formula : {Formula::scaled_sum, Formula::stepped_difference}) {
        bool same = true;
        for (int y = 0; y < 2 * N && same; ++y)
            for (int x = 0; x < N; ++x) {
                const Uint32 expected = over(formula, src_pixel(x, y % N), dst_pixel(x, y % N, y >= N && has_alpha));
                if (((row_of(dst.get(), y)[x] ^ expected) & compared) != 0) {
                    same = false;
                    break;
                }
            }
        if (same) return formula;
    }
    return Formula::none;
}

}  // namespace vd
