// Composed figure pictures: the trimmed, cached picture draws exactly what blending the pieces onto a
// cleared canvas and blitting the whole canvas draws, and equal frames share one picture.
#include "gfx/raster.h"
#include "player/composite_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vd {
namespace {

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x ^ (x >> 16);
}

Uint32* row_of(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// A w x h image of noise colours: a disc whose alpha runs through every level, clear outside it.
SharedSurface disc(int w, int h, std::uint32_t seed) {
    SurfacePtr s = create_surface(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
            const bool inside = dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
            const std::uint32_t noise = mix(seed * 7919u + static_cast<std::uint32_t>(y * w + x));
            const Uint32 alpha = inside ? (noise >> 24) : 0u;
            row_of(s.get(), y)[x] = (alpha << 24) | (noise & 0x00FFFFFFu);
        }
    return share(std::move(s));
}

SurfacePtr noise_target(Uint32 format, std::uint32_t seed) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, format));
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) row_of(s.get(), y)[x] = mix(seed + static_cast<std::uint32_t>(y * 320 + x));
    return s;
}

SurfacePtr whole_canvas(int w, int h, const std::vector<CompositeCache::Piece>& pieces) {
    SurfacePtr canvas = create_surface(w, h);
    for (const auto& piece : pieces) {
        SurfacePtr resized;
        const SDL_Surface* source = piece.surface.get();
        if (piece.width != source->w || piece.height != source->h) {
            resized = scale(source, piece.width, piece.height);
            source = resized.get();
        }
        blit(source, canvas.get(), piece.x, piece.y);
    }
    return canvas;
}

long long differing_pixels(const SDL_Surface* a, const SDL_Surface* b) {
    long long count = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Uint32 pa = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch)[x];
            const Uint32 pb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch)[x];
            count += pa != pb;
        }
    return count;
}

class CompositeCacheTest : public ::testing::Test {
protected:
    void SetUp() override { CompositeCache::instance().clear(); }
    void TearDown() override { CompositeCache::instance().clear(); }
};

// Layers overlapping with every alpha level, one running off the canvas, one scaled down; the
// picture drawn at places inside the target and cut by each of its edges, onto a target with
// alpha and onto one without.
TEST_F(CompositeCacheTest, TrimmedPictureDrawsExactlyWhatTheWholeCanvasDraws) {
    const std::vector<CompositeCache::Piece> pieces = {
        {disc(60, 50, 1), 30, 40, 60, 50},
        {disc(40, 70, 2), 50, 20, 40, 70},
        {disc(30, 30, 3), 110, -10, 30, 30},  // partly above and right of the canvas
        {disc(90, 90, 4), 20, 35, 45, 45},    // shrunk to half before it is blended
    };
    const int w = 130, h = 100;
    const SurfacePtr canvas = whole_canvas(w, h, pieces);
    const CompositeCache::Composite composite = CompositeCache::instance().get(w, h, pieces);
    ASSERT_TRUE(composite.image);
    EXPECT_LT(composite.image->w * composite.image->h, w * h) << "the picture is trimmed";

    const std::pair<int, int> places[] = {{100, 50}, {-70, 40}, {250, 120}, {120, -60}, {-200, -200}, {0, 0}};
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        for (const auto& [x, y] : places) {
            SurfacePtr expected = noise_target(format, 99);
            SurfacePtr actual = noise_target(format, 99);
            blit(canvas.get(), expected.get(), x, y);
            blit(composite.image.get(), actual.get(), x + composite.x, y + composite.y);
            EXPECT_EQ(differing_pixels(expected.get(), actual.get()), 0)
                << "at (" << x << ", " << y << ") onto " << SDL_GetPixelFormatName(format);
        }
    }
}

TEST_F(CompositeCacheTest, EqualFramesShareOnePictureAndAnyChangeComposesAnother) {
    const SharedSurface a = disc(40, 40, 5), b = disc(40, 40, 6);
    const std::vector<CompositeCache::Piece> base = {{a, 10, 10, 40, 40}, {b, 20, 15, 40, 40}};
    const auto first = CompositeCache::instance().get(100, 80, base);
    const auto again = CompositeCache::instance().get(100, 80, base);
    EXPECT_EQ(first.image.get(), again.image.get());
    EXPECT_EQ(CompositeCache::instance().size(), 1u);

    const std::vector<std::vector<CompositeCache::Piece>> changes = {
        {{b, 20, 15, 40, 40}, {a, 10, 10, 40, 40}},  // the order of the layers
        {{a, 11, 10, 40, 40}, {b, 20, 15, 40, 40}},  // a placement
        {{a, 10, 10, 20, 20}, {b, 20, 15, 40, 40}},  // a size
        {{a, 10, 10, 40, 40}},                       // a layer fewer
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const auto other = CompositeCache::instance().get(100, 80, changes[i]);
        EXPECT_NE(other.image.get(), first.image.get()) << "change " << i;
        const SurfacePtr canvas = whole_canvas(100, 80, changes[i]);
        SurfacePtr expected = noise_target(SDL_PIXELFORMAT_ARGB8888, 3);
        SurfacePtr actual = noise_target(SDL_PIXELFORMAT_ARGB8888, 3);
        blit(canvas.get(), expected.get(), 5, 5);
        blit(other.image.get(), actual.get(), 5 + other.x, 5 + other.y);
        EXPECT_EQ(differing_pixels(expected.get(), actual.get()), 0) << "change " << i;
    }
    // Another canvas size is another picture too, even with the same pieces.
    EXPECT_NE(CompositeCache::instance().get(101, 80, base).image.get(), first.image.get());
}

TEST_F(CompositeCacheTest, NothingVisibleGivesNoPicture) {
    const std::vector<CompositeCache::Piece> cases[] = {
        {},
        {{disc(20, 20, 7), 200, 10, 20, 20}},      // entirely right of the canvas
        {{share(create_surface(30, 30)), 0, 0, 30, 30}},  // fully transparent
    };
    for (const auto& pieces : cases) EXPECT_FALSE(CompositeCache::instance().get(100, 80, pieces).image);
}

// The cache starts again from empty rather than growing past its bound.
TEST_F(CompositeCacheTest, HeldPicturesStayUnderTheBound) {
    SurfacePtr opaque = create_surface(1024, 1024);
    SDL_FillRect(opaque.get(), nullptr, 0xFF336699u);
    const SharedSurface layer = share(std::move(opaque));
    const std::size_t each = 1024u * 1024u * 4u;
    std::size_t most = 0;
    for (int i = 0; i < static_cast<int>(CompositeCache::MAX_BYTES / each) + 4; ++i) {
        ASSERT_TRUE(CompositeCache::instance().get(1024 + i, 1024, {{layer, 0, 0, 1024, 1024}}).image);
        most = std::max(most, CompositeCache::instance().bytes());
    }
    EXPECT_LE(most, CompositeCache::MAX_BYTES);
    EXPECT_GE(most, CompositeCache::MAX_BYTES - each);
    EXPECT_LT(CompositeCache::instance().size(), CompositeCache::MAX_BYTES / each);
}

}  // namespace
}  // namespace vd
