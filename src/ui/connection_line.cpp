/*
 * Builds and paints the unreachable-server line from the client's connection state. text decides
 * whether there is anything to say, and draw renders that text in a rounded backing box centred
 * near the window's bottom edge, returning the box, or an empty rectangle when nothing was drawn.
 */
#include "ui/connection_line.h"

#include "gfx/raster.h"
#include "network/game_client.h"
#include "ui/floor_div.h"
#include "ui/message_line.h"
#include "ui/screen_text.h"

#include <algorithm>

namespace vd {

std::string ConnectionLine::text(const GameClient& client) {
    // Empty while connected or while no attempt has failed, so draw then paints nothing and
    // returns an empty rectangle.
    if (client.connected() || !client.connect_status().failed()) return "";
    return "Server unreachable: " + ScreenText::from_server(client.host(), 64) + ":" + std::to_string(client.port());
}

SDL_Rect ConnectionLine::draw(SDL_Surface* target, const Font& font, const GameClient& client) {
    const std::string line = text(client);
    if (!target || line.empty() || !font.valid()) return {0, 0, 0, 0};
    SurfacePtr s = font.render(line, TEXT);
    if (!s) return {0, 0, 0, 0};
    const int pad = MessageLine::PAD / 2;
    // The box is the text plus two pads on each side, but never wider than the window; for an
    // 800-wide window and a 300-wide box, x is 250.
    const int w = std::min(s->w + 4 * pad, target->w);
    const SDL_Rect box{floor_div(target->w - w, 2), target->h - s->h - 2 * pad - 6, w, s->h + 2 * pad};
    fill_rounded_rect(target, box, MessageLine::BACKING, 4);
    // When the box was capped, only the text's left part that fits between the pads is copied,
    // centred in the box.
    const SDL_Rect part{0, 0, std::min(s->w, box.w - 2 * pad), s->h};
    blit_region(s.get(), part, target, box.x + floor_div(box.w - part.w, 2), box.y + pad);
    return box;
}

}  // namespace vd
