// Text in other scripts: every character of Latin, Greek, Cyrillic and common CJK text finds a font
// with its glyph (the main one or an installed fallback), and a mixed line is drawn in runs.
#include "common/utf8.h"
#include "gfx/fallback_font.h"
#include "gfx/raster.h"

#include <gtest/gtest.h>

#include <string>

namespace vd {
namespace {

FallbackFont chat_font() {
    return FallbackFont(Font::from_file(Font::default_font_path(), 26), 26);
}

TEST(FallbackFont, EveryCharacterOfTheCommonScriptsHasAGlyph) {
    if (FallbackFont::font_file_for(U'你').empty()) GTEST_SKIP() << "no CJK font installed (scripts/setup installs one)";
    const FallbackFont font = chat_font();
    ASSERT_TRUE(font.valid());
    struct Script {
        const char* name;
        std::string text;
    };
    const Script scripts[] = {
        {"Latin", "Größe déjà vu Ærø ŁÓDŹ ñ"},
        {"Greek", "Καλημέρα κόσμε ΑΒΓΔΩ"},
        {"Cyrillic", "Привет мир ЁЖЩЯ"},
        {"Chinese", "你好世界，谢谢"},
        {"Japanese", "こんにちは カタカナ"},
        {"Korean", "안녕하세요"},
    };
    for (const Script& s : scripts) {
        for (std::size_t pos = 0; pos < s.text.size();) {
            const char32_t c = Utf8::next_or_replacement(s.text, pos);
            const Font chosen = font.font_for(c);
            EXPECT_NE(TTF_GlyphIsProvided32(chosen.get(), static_cast<Uint32>(c)), 0)
                << s.name << " U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(FallbackFont, AMixedLineIsDrawnInRunsOnOneBaseline) {
    if (FallbackFont::font_file_for(U'你').empty()) GTEST_SKIP() << "no CJK font installed (scripts/setup installs one)";
    const FallbackFont font = chat_font();
    const auto runs = font.runs("hi 你好 there");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, "hi ");
    EXPECT_EQ(runs[1].first, "你好 ");  // a space stays in the run before it
    EXPECT_EQ(runs[2].first, "there");
    EXPECT_NE(runs[1].second.get(), runs[0].second.get());
    EXPECT_EQ(runs[2].second.get(), runs[0].second.get());

    SurfacePtr picture = font.render("hi 你好 there", SDL_Color{255, 255, 255, 255});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->w, font.width("hi 你好 there"));
    // The CJK run is drawn: opaque pixels in its part of the picture.
    const int from = font.width("hi ");
    const int to = from + font.width("你好");
    int inked = 0;
    for (int y = 0; y < picture->h; ++y)
        for (int x = from; x < to; ++x) inked += get_pixel(picture.get(), x, y).a > 128;
    EXPECT_GT(inked, 50);
}

}  // namespace
}  // namespace vd
