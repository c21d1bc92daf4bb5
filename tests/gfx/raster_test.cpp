#include "gfx/raster.h"

#include "gfx/media.h"
#include "gfx/surface.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

// A picture whose every pixel differs from its neighbours, in the window's layout or with alpha.
SurfacePtr busy_picture(int w, int h, Uint32 format) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            row[x] = 0xFF000000u | (Uint32(x * 37 + y) & 0xFFu) << 16 | (Uint32(y * 11) & 0xFFu) << 8 | Uint32(x ^ y);
        }
    return s;
}

int differing_pixels(const SDL_Surface* a, const SDL_Surface* b) {
    int differing = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
        const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
        for (int x = 0; x < a->w; ++x) differing += ra[x] != rb[x];
    }
    return differing;
}

// A half-transparent fill gives exactly what one blit of a patch of the rectangle's size gives:
// rectangles taller than the bands it is drawn in, with a short last band, clipped at the edges,
// on both kinds of target.
TEST(Raster, BlendedFillMatchesOneBlitOfTheWholePatch) {
    MediaLayer media;
    struct Case {
        SDL_Rect rect;
        SDL_Color colour;
    };
    const Case cases[] = {
        {{5, 7, 30, 10}, {200, 40, 40, 128}},    // within one band
        {{0, 0, 64, 48}, {0, 0, 0, 150}},        // the whole picture, three bands
        {{3, 2, 50, 37}, {90, 200, 120, 77}},    // a short last band
        {{-10, 30, 40, 60}, {255, 255, 255, 1}}, // clipped left and below
        {{60, -5, 30, 100}, {10, 20, 30, 254}},  // clipped right, above and below
    };
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << SDL_GetPixelFormatName(format) << " rect " << c.rect.x
                                            << "," << c.rect.y << " " << c.rect.w << "x" << c.rect.h);
            SurfacePtr filled = busy_picture(64, 48, format);
            SurfacePtr expected = busy_picture(64, 48, format);
            fill_rect_blend(filled.get(), c.rect, c.colour);

            SDL_Rect clipped = c.rect;
            const SDL_Rect whole{0, 0, 64, 48};
            ASSERT_TRUE(SDL_IntersectRect(&clipped, &whole, &clipped));
            SurfacePtr patch = create_surface(clipped.w, clipped.h);
            SDL_FillRect(patch.get(), nullptr, SDL_MapRGBA(patch->format, c.colour.r, c.colour.g, c.colour.b, c.colour.a));
            blit(patch.get(), expected.get(), clipped.x, clipped.y);

            EXPECT_EQ(differing_pixels(filled.get(), expected.get()), 0);
            EXPECT_GT(differing_pixels(filled.get(), busy_picture(64, 48, format).get()), 0) << "nothing was drawn";
        }
    }
}

}  // namespace
}  // namespace vd
