// What the chat draws: text in other scripts (every character of Latin, Greek, Cyrillic and common
// CJK text finds a font with its glyph, the main one or an installed fallback; a mixed line is drawn
// in runs) and the speech bubbles over the heads.
#include "chat/speech_bubbles.h"
#include "common/utf8.h"
#include "gfx/fallback_font.h"
#include "gfx/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // No taller than a plain line: rows of the log, the chat line and bubbles are one line high.
    EXPECT_LE(picture->h, font.height());
    // The CJK run is drawn: opaque pixels in its part of the picture.
    const int from = font.width("hi ");
    const int to = from + font.width("你好");
    int inked = 0;
    for (int y = 0; y < picture->h; ++y)
        for (int x = from; x < to; ++x) inked += get_pixel(picture.get(), x, y).a > 128;
    EXPECT_GT(inked, 50);

    // A line all in the fallback script is drawn with that font too, one line high.
    SurfacePtr alone = font.render("你好世界", SDL_Color{255, 255, 255, 255});
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->w, font.width("你好世界"));
    EXPECT_EQ(alone->h, font.height());
    int alone_inked = 0;
    for (int y = 0; y < alone->h; ++y)
        for (int x = 0; x < alone->w; ++x) alone_inked += get_pixel(alone.get(), x, y).a > 128;
    EXPECT_GT(alone_inked, 100);
}

}  // namespace
}  // namespace vd

namespace vd {
namespace {

// The bubble's paper in a rectangle of the surface: how many pixels have its colour.
int paper_pixels(SDL_Surface* s, SDL_Rect r) {
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(s->h, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(s->w, r.x + r.w); ++x) {
            const SDL_Color c = get_pixel(s, x, y);
            n += c.r > 230 && c.g > 230 && c.b > 220;
        }
    return n;
}

TEST(SpeechBubbles, ABubbleIsDrawnAboveTheHeadItFollows) {
    const FallbackFont font = chat_font();
    SpeechBubbles bubbles;
    bubbles.say(Json(7), "a line long enough to be wrapped onto a second row of the bubble");
    SDL_Point head{500, 600};
    const SpeechBubbles::Anchor anchor = [&](const Json& id) -> std::optional<SDL_Point> {
        if (id == Json(7)) return head;
        return std::nullopt;
    };
    for (const SDL_Point at : {SDL_Point{500, 600}, SDL_Point{1200, 400}}) {
        head = at;
        SurfacePtr world = create_surface(1920, 1080);
        fill_rect(world.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{20, 40, 60, 255});
        bubbles.draw(world.get(), 100, 50, anchor, font);  // the camera at (100, 50)
        const SDL_Point on_screen{at.x - 100, at.y - 50};
        const SDL_Rect above{on_screen.x - SpeechBubbles::WRAP_WIDTH / 2 - 20, on_screen.y - 150,
                             SpeechBubbles::WRAP_WIDTH + 40, 150};
        EXPECT_GT(paper_pixels(world.get(), above), 5000) << at.x;
        EXPECT_EQ(paper_pixels(world.get(), SDL_Rect{0, on_screen.y + 1, 1920, 1080}), 0) << at.x;  // nothing below
        EXPECT_EQ(paper_pixels(world.get(), SDL_Rect{0, 0, 1920, 1080}), paper_pixels(world.get(), above)) << at.x;
    }
    // A speaker who is not shown has no bubble drawn.
    SurfacePtr world = create_surface(1920, 1080);
    bubbles.draw(world.get(), 0, 0, [](const Json&) { return std::optional<SDL_Point>(); }, font);
    EXPECT_EQ(paper_pixels(world.get(), SDL_Rect{0, 0, 1920, 1080}), 0);
}

}  // namespace
}  // namespace vd

#include "chat/chat_view.h"

#include <malloc.h>

namespace vd {
namespace {

// Scrolling the open log back through a full history renders new rows on most steps; the rendered
// rows of lines seen earlier are dropped on the way, and a frame must never draw one that is gone.
// Freed memory is filled here (glibc's perturbation; under the address sanitizer its free fill), so
// that drawing a freed picture reads garbage and crashes instead of drawing what is left of it.
TEST(ChatView, ScrollingThroughAFullHistoryDrawsEveryStep) {
    struct Perturbed {
        Perturbed() { mallopt(M_PERTURB, 0xA5); }
        ~Perturbed() { mallopt(M_PERTURB, 0); }
    } perturbed;
    ChatView view(chat_font());
    ASSERT_TRUE(view.font().valid());
    ChatLog log;
    for (std::size_t i = 0; i < ChatLog::HISTORY; ++i) {
        ChatMessage m;
        m.kind = i % 3 == 0 ? ChatKind::system : ChatKind::map;
        m.from = "Ann";
        m.text = "line " + std::to_string(i) + (i % 5 == 0 ? " long enough to be wrapped onto a second row of the log" : "");
        log.add(std::move(m));
    }
    ChatLine line;
    line.open();
    SurfacePtr world = create_surface(1920, 1080);
    ASSERT_TRUE(world);
    const SDL_Rect log_area{ChatView::LEFT, 0, ChatView::WIDTH, 1080 - 120};
    for (int step = 0; step <= static_cast<int>(ChatLog::HISTORY); ++step) {
        fill_rect(world.get(), SDL_Rect{0, 0, 1920, 1080}, SDL_Color{0, 0, 0, 255});
        view.draw(world.get(), log, line, Json(1));
        int bright = 0;
        for (int y = log_area.y; y < log_area.y + log_area.h; y += 2)
            for (int x = log_area.x; x < log_area.x + log_area.w; x += 2) bright += get_pixel(world.get(), x, y).r > 150;
        ASSERT_GT(bright, 20) << "step " << step << ", scrolled back " << log.scroll_offset();
        log.scroll(step % 2 == 0 ? 3 : -1);  // back three, forward one: new rows and cached ones mix
    }
    EXPECT_GT(log.scroll_offset(), 150u);
}

}  // namespace
}  // namespace vd
