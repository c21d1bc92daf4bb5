#include "gfx/pixel_blend.h"

#include "../../bench/reference_scene.h"

#include "gfx/media.h"
#include "gfx/surface.h"

#include <gtest/gtest.h>

#include <memory>

namespace vd {
namespace {

Uint32 hashed(Uint32 x) { return reference_scene::h32(x); }

// The learnt formula gives SDL's own blit for pixels the learning never saw, at every alpha and
// onto both kinds of target the game draws on; fully clear and fully opaque pixels have no formula.
TEST(PixelBlend, LearntFormulaMatchesSdlsBlit) {
    MediaLayer media;
    PixelBlend blend;
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        EXPECT_EQ(blend.formula_for(0, format), PixelBlend::Formula::none);
        EXPECT_EQ(blend.formula_for(255, format), PixelBlend::Formula::none);
        const Uint32 compared = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFFFFFFFFu : 0x00FFFFFFu;
        int mismatches = 0;
        int learnt = 0;
        for (int alpha = 1; alpha < 255; ++alpha) {
            const PixelBlend::Formula formula = blend.formula_for(static_cast<Uint8>(alpha), format);
            if (formula == PixelBlend::Formula::none) continue;
            ++learnt;
            constexpr int N = 64;
            SurfacePtr src(SDL_CreateRGBSurfaceWithFormat(0, N, 1, 32, SDL_PIXELFORMAT_ARGB8888));
            SurfacePtr dst(SDL_CreateRGBSurfaceWithFormat(0, N, 1, 32, format));
            auto* s = static_cast<Uint32*>(src->pixels);
            auto* d = static_cast<Uint32*>(dst->pixels);
            Uint32 expected[N];
            for (int i = 0; i < N; ++i) {
                s[i] = (Uint32(alpha) << 24) | (hashed(Uint32(alpha * N + i)) & 0xFFFFFFu);
                d[i] = hashed(Uint32(alpha * N + i) + 99991u) | (i % 2 ? 0xFF000000u : 0u);
                expected[i] = PixelBlend::over(formula, s[i], d[i]);
            }
            SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
            ASSERT_EQ(SDL_BlitSurface(src.get(), nullptr, dst.get(), nullptr), 0);
            for (int i = 0; i < N; ++i) mismatches += ((d[i] ^ expected[i]) & compared) != 0;
        }
        EXPECT_EQ(mismatches, 0) << SDL_GetPixelFormatName(format);
        // SDL 2's blitters follow one of the two formulas.
        EXPECT_EQ(learnt, 254) << SDL_GetPixelFormatName(format);
    }
}

#ifdef __SSE2__
// The four-at-once sum gives the one-at-a-time sum for every alpha, over colours and alphas of every
// kind (the extremes among them), each lane its own pixel.
TEST(PixelBlend, FourAtOnceSumMatchesTheSumOfEachPixel) {
    const Uint32 extremes[] = {0x00000000u, 0xFFFFFFFFu, 0x00FFFFFFu, 0xFF000000u, 0x80808080u, 0x7F7F7F7Fu};
    int mismatches = 0;
    for (Uint32 alpha = 1; alpha < 255; ++alpha)
        for (Uint32 i = 0; i < 96; ++i) {
            Uint32 src[4], dst[4], got[4];
            for (Uint32 lane = 0; lane < 4; ++lane) {
                const Uint32 n = (alpha * 96 + i) * 4 + lane;
                // Each lane its own alpha, so that a lane taking another's shows.
                const Uint32 a = lane == 0 ? alpha : 1 + hashed(n) % 254;
                src[lane] = (a << 24) | ((i < 6 ? extremes[i] : hashed(n + 7u)) & 0xFFFFFFu);
                dst[lane] = i < 6 ? extremes[(i + lane) % 6] : hashed(n + 99991u);
            }
            const __m128i blended = PixelBlend::scaled_sum4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)),
                                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(got), blended);
            for (int lane = 0; lane < 4; ++lane) mismatches += got[lane] != PixelBlend::scaled_sum(src[lane], dst[lane]);
        }
    EXPECT_EQ(mismatches, 0);
}
#endif

}  // namespace
}  // namespace vd
