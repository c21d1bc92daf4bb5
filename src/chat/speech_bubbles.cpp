/*
 * Keeps at most MAX_BUBBLES bubbles, one per speaker, each counting down from LIFETIME, and update
 * removes the expired ones. draw asks the anchor for each speaker's head, renders a bubble's
 * picture the first time it is needed and keeps it, and fades it out over the last FADE seconds.
 */
#include "chat/speech_bubbles.h"

#include "chat/text_wrap.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {
constexpr SDL_Color FILL{250, 248, 240, 255};
constexpr SDL_Color EDGE{40, 36, 48, 255};
constexpr SDL_Color INK{25, 22, 30, 255};
}  // namespace

void SpeechBubbles::say(const Json& speaker, std::string text) {
    // A new line replaces the speaker's bubble and moves it to the end with no picture, so the new
    // text is rendered fresh.
    std::erase_if(bubbles_, [&](const Bubble& b) { return b.speaker == speaker; });
    // At the cap, the front bubble is the longest-standing one and is dropped.
    if (bubbles_.size() >= MAX_BUBBLES) bubbles_.erase(bubbles_.begin());
    bubbles_.push_back(Bubble{speaker, std::move(text), LIFETIME, nullptr});
}

void SpeechBubbles::update(double dt) {
    for (Bubble& b : bubbles_) b.remaining -= dt;
    // A bubble whose time reaches exactly zero is removed as well.
    std::erase_if(bubbles_, [](const Bubble& b) { return b.remaining <= 0.0; });
}

const std::string* SpeechBubbles::text_of(const Json& speaker) const {
    for (const Bubble& b : bubbles_)
        if (b.speaker == speaker) return &b.text;
    return nullptr;
}

SurfacePtr SpeechBubbles::_picture(const std::string& text, const FallbackFont& font) {
    const auto lines = TextWrap::wrap(text, WRAP_WIDTH, [&](std::string_view s) { return font.width(s); }, MAX_LINES);
    std::vector<SurfacePtr> rows;
    int text_w = 0;
    for (const std::string& line : lines) {
        rows.push_back(font.render(line, INK));
        text_w = std::max(text_w, rows.back() ? rows.back()->w : 0);
    }
    // A row is as tall as the font's line or as its picture, whichever is more.
    const auto height_of = [&](const SurfacePtr& row) { return std::max({font.height(), row ? row->h : 0, 1}); };
    int text_h = 0;
    for (const SurfacePtr& row : rows) text_h += height_of(row);
    const int w = text_w + 2 * PADDING;
    // The text starts at PADDING - 2, so both the top and bottom margins come to 8 pixels.
    const int box_h = text_h + 2 * PADDING - 4;
    // The picture reaches TAIL pixels below the box to make room for the tail.
    SurfacePtr picture = create_surface(w, box_h + TAIL);
    fill_rounded_rect(picture.get(), SDL_Rect{0, 0, w, box_h}, FILL, 12);
    draw_rect(picture.get(), SDL_Rect{0, 0, w, box_h}, EDGE, 2, 12);
    // The tail: a small triangle pointing down at the head.
    const int mid = w / 2;
    for (int i = 0; i < TAIL; ++i) {
        // With TAIL 12, half goes from 7 at i = 0 to 1 at i = 11. The edge span is 2 pixels wider
        // than the fill inside it, which outlines the triangle. Starting at box_h - 2 covers the
        // box's border so the tail joins the box.
        const int half = (TAIL - i) / 2 + 1;
        fill_rect(picture.get(), SDL_Rect{mid - half - 1, box_h - 2 + i, 2 * half + 2, 1}, EDGE);
        if (half > 1) fill_rect(picture.get(), SDL_Rect{mid - half + 1, box_h - 2 + i, 2 * half - 2, 1}, FILL);
    }
    int y = PADDING - 2;
    for (const SurfacePtr& row : rows) {
        // Each row is centred within the bubble.
        if (row) blit(row.get(), picture.get(), (w - row->w) / 2, y);
        y += height_of(row);
    }
    return picture;
}

void SpeechBubbles::draw(SDL_Surface* world, int cam_x, int cam_y, const Anchor& anchor, const FallbackFont& font) {
    if (!world || !font.valid()) return;
    for (Bubble& b : bubbles_) {
        // Speakers who are not shown keep counting down but are not drawn.
        const std::optional<SDL_Point> head = anchor(b.speaker);
        if (!head) continue;
        if (!b.picture) b.picture = _picture(b.text, font);
        if (!b.picture) continue;
        // Example: 0.2 seconds left gives fade 0.5, so alpha is lround(127.5) = 128.
        const double fade = std::clamp(b.remaining / FADE, 0.0, 1.0);
        set_alpha(b.picture.get(), static_cast<Uint8>(std::lround(255.0 * fade)));
        // Centred over the head, kept inside the view.
        const int x = std::clamp(head->x - cam_x - b.picture->w / 2, 0, std::max(0, world->w - b.picture->w));
        const int y = std::max(0, head->y - cam_y - b.picture->h);
        blit(b.picture.get(), world, x, y);
    }
}

}  // namespace vd
