/*
 * Draws the log panel and, while the chat is open, the input line. draw places the line above the
 * reserved strip. It collects the visible entries' wrapped rows, newest first, up to MAX_ROWS, and
 * stacks them upwards from the line. Rendered rows are cached by label and kind in rows_. While a
 * frame draws, `held` keeps each entry's shared rows alive even if _rows empties the cache.
 */
#include "chat/chat_view.h"

#include "chat/text_wrap.h"
#include "gfx/raster.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {
constexpr int PAD = 8;
constexpr SDL_Color BACKDROP{10, 12, 20, 150};
constexpr SDL_Color LINE_FILL{10, 12, 20, 210};
constexpr SDL_Color LINE_EDGE{200, 200, 220, 255};
constexpr SDL_Color TYPED{255, 255, 255, 255};
constexpr SDL_Color PROMPT_COLOUR{170, 200, 255, 255};
}  // namespace

std::string ChatView::label(const ChatMessage& message, const Json& own_id) {
    switch (message.kind) {
        case ChatKind::map:
            return message.from + ": " + message.text;
        case ChatKind::whisper:
            // A whisper counts as one's own only when it has a real speaker id equal to own_id and
            // a receiver name.
            if (!message.from_id.is_null() && message.from_id == own_id && !message.to.empty())
                return "[To " + message.to + "] " + message.text;
            return "[From " + message.from + "] " + message.text;
        case ChatKind::system:
            break;
    }
    return message.text;
}

SDL_Color ChatView::colour(ChatKind kind) {
    switch (kind) {
        case ChatKind::map:
            return SDL_Color{240, 240, 240, 255};
        case ChatKind::whisper:
            return SDL_Color{235, 150, 255, 255};
        case ChatKind::system:
            break;
    }
    return SDL_Color{255, 215, 90, 255};
}

ChatView::Rows ChatView::_rows(const ChatMessage& message, const Json& own_id) {
    // The kind is part of the key because the same label in another kind is drawn in another
    // colour.
    auto key = std::make_pair(label(message, own_id), static_cast<int>(message.kind));
    if (auto it = rows_.find(key); it != rows_.end()) return it->second;
    // The cache is emptied all at once: with SHOWN 8 it holds at most 33 entries before the next
    // miss clears it.
    if (rows_.size() > 4 * ChatLog::SHOWN) rows_.clear();
    auto rows = std::make_shared<std::vector<SurfacePtr>>();
    for (const std::string& text :
         TextWrap::wrap(key.first, WIDTH - 2 * PAD, [&](std::string_view s) { return font_.width(s); }, MAX_ROWS))
        rows->push_back(font_.render(text, colour(message.kind)));
    return rows_[key] = std::move(rows);
}

void ChatView::draw(SDL_Surface* world, const ChatLog& log, const ChatLine& line, const Json& own_id, int reserved) {
    if (!world || !font_.valid()) return;
    const bool open = line.is_open();
    const int row_h = font_.height();
    // Example: world height 720, reserved 100, row height 30 gives 720 - 100 - 24 - 30 - 16 = 550.
    // reserved is clamped to 0..360.
    const int line_top = world->h - std::clamp(reserved, 0, world->h / 2) - BOTTOM - row_h - 2 * PAD;
    // The log, newest at the bottom, rows stacked upwards until MAX_ROWS.
    struct Row {
        SDL_Surface* picture;
        double opacity;
    };
    std::vector<Row> rows;
    std::vector<Rows> held;  // keeps every picture of `rows` alive until it is drawn
    const auto shown = log.visible(open);
    // Entries go newest first and each one's rows go last first, so when MAX_ROWS is reached the
    // oldest rows at the top are the ones lost.
    for (auto it = shown.rbegin(); it != shown.rend() && static_cast<int>(rows.size()) < MAX_ROWS; ++it) {
        const double opacity = open ? 1.0 : ChatLog::opacity((*it)->age);
        const Rows& pictures = held.emplace_back(_rows((*it)->message, own_id));
        for (auto r = pictures->rbegin(); r != pictures->rend() && static_cast<int>(rows.size()) < MAX_ROWS; ++r)
            rows.push_back(Row{r->get(), opacity});
    }
    const int log_bottom = line_top - PAD;
    if (open) {
        // While open, the backdrop is at least SHOWN rows tall, so the panel keeps its size when
        // the log is short.
        const int h = std::max(static_cast<int>(rows.size()), static_cast<int>(ChatLog::SHOWN)) * row_h + 2 * PAD;
        fill_rect_blend(world, SDL_Rect{LEFT, log_bottom - h, WIDTH, h}, BACKDROP);
    }
    int y = log_bottom - PAD;
    for (const Row& row : rows) {
        y -= row_h;
        // A row whose picture failed to render still takes up its height.
        if (!row.picture) continue;
        const auto alpha = static_cast<Uint8>(std::lround(255.0 * row.opacity));
        if (!open)
            fill_rect_blend(world, SDL_Rect{LEFT, y, row.picture->w + 2 * PAD, row_h},
                            SDL_Color{BACKDROP.r, BACKDROP.g, BACKDROP.b, static_cast<Uint8>(BACKDROP.a * row.opacity)});
        set_alpha(row.picture, alpha);
        blit(row.picture, world, LEFT + PAD, y);
        // Cached pictures are reused in later frames, so their alpha is reset after the blit.
        set_alpha(row.picture, 255);
    }
    if (open) _draw_line(world, line, line_top);
}

void ChatView::_draw_line(SDL_Surface* world, const ChatLine& line, int top) {
    const int row_h = font_.height();
    fill_rect_blend(world, SDL_Rect{LEFT, top, WIDTH, row_h + 2 * PAD}, LINE_FILL);
    draw_rect(world, SDL_Rect{LEFT, top, WIDTH, row_h + 2 * PAD}, LINE_EDGE, 2, 4);
    SurfacePtr prompt = font_.render(PROMPT, PROMPT_COLOUR);
    const int text_left = LEFT + PAD + (prompt ? prompt->w : 0);
    if (prompt) blit(prompt.get(), world, LEFT + PAD, top + PAD);
    const int room = LEFT + WIDTH - PAD - text_left;
    // The text scrolls left so that the cursor stays inside the box.
    const int cursor_x = font_.width(std::string_view(line.text()).substr(0, line.cursor()));
    // Example: room 700 and cursor_x 750 give shift 54; the extra 4 pixels keep the cursor bar
    // inside the box.
    const int shift = std::max(0, cursor_x - room + 4);
    if (!line.text().empty()) {
        SurfacePtr typed = font_.render(line.text(), TYPED);
        if (typed) {
            // Only the slice from shift that fits in the room is copied, and it may be narrower
            // once the text ends.
            const SDL_Rect part{shift, 0, std::min(room, typed->w - shift), typed->h};
            if (part.w > 0) blit_region(typed.get(), part, world, text_left, top + PAD);
        }
    }
    // The cursor bar is 2 pixels wide and inset 2 pixels at the top and bottom of the row.
    fill_rect(world, SDL_Rect{text_left + cursor_x - shift, top + PAD + 2, 2, row_h - 4}, TYPED);
}

}  // namespace vd
