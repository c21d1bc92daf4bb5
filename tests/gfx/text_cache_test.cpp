#include "gfx/text_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vd {
namespace {

// Renders a text as a surface `size` pixels tall and 10 pixels a character wide, counting the calls.
struct CountingRender {
    std::vector<std::string>* calls;
    SurfacePtr operator()(int size, const std::string& text, SDL_Color) const {
        calls->push_back(text);
        if (text == "fails") return nullptr;
        return create_surface(10 * static_cast<int>(text.size()), size);
    }
};

constexpr SDL_Color WHITE{255, 255, 255, 255};
constexpr SDL_Color RED{255, 0, 0, 255};

TEST(TextCache, KeepsTextsUntilTheBoundThenDropsTheLeastRecentlyDrawn) {
    std::vector<std::string> calls;
    // "abcd" at 10 px: 40 x 10 ARGB = 1600 bytes; at 12 px 1920. The bound holds the first three texts.
    TextCache cache(1600 + 1600 + 1920, CountingRender{&calls});
    const SDL_Surface* first = cache.get(10, "abcd", WHITE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.get(10, "abcd", WHITE), first) << "a kept text is not rendered again";
    EXPECT_EQ(calls.size(), 1u);
    cache.get(10, "abcd", RED);    // another colour, another text
    cache.get(12, "abcd", WHITE);  // another size too (40 x 12: 1920 bytes)
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(cache.bytes(), 1600u + 1600u + 1920u);

    cache.get(10, "abcd", WHITE);  // drawn again: now the most recent
    cache.get(10, "efgh", WHITE);  // over the bound: the red one, least recently drawn, goes
    EXPECT_LE(cache.bytes(), cache.max_bytes());
    EXPECT_EQ(cache.size(), 3u);
    calls.clear();
    cache.get(10, "abcd", WHITE);
    cache.get(12, "abcd", WHITE);
    EXPECT_TRUE(calls.empty()) << "a recently drawn text was dropped";
    cache.get(10, "abcd", RED);
    EXPECT_EQ(calls, std::vector<std::string>{"abcd"}) << "the least recently drawn text was kept";
}

TEST(TextCache, ATextLargerThanTheBoundIsReturnedAndGoesFirst) {
    std::vector<std::string> calls;
    TextCache cache(1000, CountingRender{&calls});
    const SDL_Surface* big = cache.get(20, "a long line", WHITE);  // 110 x 20: 8800 bytes
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->w, 110);
    cache.get(2, "ab", WHITE);  // 20 x 2: 160 bytes
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.bytes(), 160u);
}

TEST(TextCache, AFailedRenderingIsNotKept) {
    std::vector<std::string> calls;
    TextCache cache(10000, CountingRender{&calls});
    EXPECT_EQ(cache.get(10, "fails", WHITE), nullptr);
    EXPECT_EQ(cache.get(10, "fails", WHITE), nullptr);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
}  // namespace vd
