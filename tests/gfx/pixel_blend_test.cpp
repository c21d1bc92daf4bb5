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

}  // namespace
}  // namespace vd
