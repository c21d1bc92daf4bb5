#pragma once
// Draws the chat log and the chat line at the bottom-left of the world view.
#include "chat/chat_line.h"
#include "chat/chat_log.h"
#include "gfx/fallback_font.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vd {

class ChatView {
public:
    static constexpr int FONT_SIZE = 26;
    static constexpr int LEFT = 24;
    static constexpr int BOTTOM = 24;        // pixels between the chat line and what lies below it
    static constexpr int WIDTH = 780;        // of the log and the line
    static constexpr int MAX_ROWS = 14;      // rows of wrapped log text at most
    static constexpr const char* PROMPT = "Say: ";

    explicit ChatView(FallbackFont font) : font_(std::move(font)) {}

    // A log line as shown: "Name: text", "[From Name] text", "[To Name] text" or the notice alone.
    static std::string label(const ChatMessage& message, const Json& own_id);
    static SDL_Color colour(ChatKind kind);

    // `reserved`: the pixels at the bottom of the world that the chat keeps clear (the health panel).
    void draw(SDL_Surface* world, const ChatLog& log, const ChatLine& line, const Json& own_id, int reserved = 0);
    const FallbackFont& font() const { return font_; }

private:
    using Rows = std::shared_ptr<const std::vector<SurfacePtr>>;
    // The rendered rows of a log line; the caller holds them, so a later call that empties the cache
    // never frees pictures still to be drawn.
    Rows _rows(const ChatMessage& message, const Json& own_id);
    void _draw_line(SDL_Surface* world, const ChatLine& line, int top);

    FallbackFont font_;
    // Rendered rows of recent log lines, by their label and kind.
    std::map<std::pair<std::string, int>, Rows> rows_;
};

}  // namespace vd
