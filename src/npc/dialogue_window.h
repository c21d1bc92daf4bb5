#pragma once
// The box a conversation shows in: the NPC's portrait and name, one line of what it says at a time
// (Enter, Space, a click in the box or the pad's A turn the page), and on the last page "Trade"
// for a merchant beside "Farewell". Escape (the pad's B) closes it at any page.
#include "gfx/fallback_font.h"
#include "gfx/surface.h"
#include "npc/npc_dialogue.h"
#include "npc/text_stamps.h"

#include <SDL.h>

namespace vd {

class DialogueWindow {
public:
    enum class Choice { none, closed, trade };
    static constexpr int MAX_WIDTH = 960;
    static constexpr int HEIGHT = 230;
    static constexpr int PORTRAIT = 96;

    DialogueWindow(NpcDialogue dialogue, SharedSurface portrait);

    // Lays the box out for a window of this size (drawing does it too).
    void layout(int screen_w, int screen_h);
    Choice handle_event(const SDL_Event& event);
    void draw(SDL_Surface* screen, const FallbackFont& title, const FallbackFont& body);

    const NpcDialogue& dialogue() const { return dialogue_; }
    std::size_t page() const { return page_; }
    std::size_t pages() const { return dialogue_.lines.size(); }
    bool last_page() const { return page_ + 1 >= pages(); }
    bool merchant() const { return dialogue_.shop.has_value(); }
    // On the last page of a merchant: whether Enter trades (otherwise it says farewell).
    bool trade_chosen() const { return trade_chosen_; }
    SDL_Rect box() const { return box_; }
    SDL_Rect trade_button() const { return trade_button_; }
    SDL_Rect farewell_button() const { return farewell_button_; }

private:
    Choice _confirm();
    void _draw_button(SDL_Surface* screen, const FallbackFont& font, const SDL_Rect& area, const std::string& label,
                      bool chosen);

    NpcDialogue dialogue_;
    SharedSurface portrait_;
    std::size_t page_ = 0;
    bool trade_chosen_ = true;
    SDL_Rect box_{0, 0, 0, 0};
    SDL_Rect trade_button_{0, 0, 0, 0};
    SDL_Rect farewell_button_{0, 0, 0, 0};
    TextStamps stamps_;
};

}  // namespace vd
