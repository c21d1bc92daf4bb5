/*
 * Shows one NPC conversation page by page. layout places the box at the bottom centre of the
 * screen and the two buttons at its lower right, and handle_event turns keys and clicks into page
 * turns or a Choice. draw calls layout first, so handle_event hit-tests the rectangles of the last
 * drawn frame. page_ only grows and never passes the last page.
 */
#include "npc/dialogue_window.h"

#include "chat/text_wrap.h"
#include "gfx/raster.h"
#include "npc/window_palette.h"

#include <algorithm>

namespace vd {

namespace {

using namespace npc_palette;
constexpr SDL_Color NAME = TITLE;
constexpr SDL_Color BUTTON{58, 50, 80, 255};
constexpr SDL_Color BUTTON_CHOSEN{120, 92, 40, 255};
constexpr int PAD = 18;
constexpr int BUTTON_W = 150;
constexpr int BUTTON_H = 40;

// Hit test shared by the box and the buttons; an empty rectangle, as before the first layout, is
// never hit.
bool inside(const SDL_Rect& r, int x, int y) {
    const SDL_Point p{x, y};
    return SDL_PointInRect(&p, &r) == SDL_TRUE;
}

}  // namespace

DialogueWindow::DialogueWindow(NpcDialogue dialogue, SharedSurface portrait)
    : dialogue_(std::move(dialogue)), portrait_(std::move(portrait)) {
    // Keeps pages() at least one, so lines[page_] in draw is always valid and last_page holds for
    // a silent NPC.
    if (dialogue_.lines.empty()) dialogue_.lines.push_back("...");
}

void DialogueWindow::layout(int screen_w, int screen_h) {
    // On a 1280x720 screen: width min(960, 1240) = 960, height min(230, 360) = 230, box at (160,
    // 466). The buttons sit at y 638, with Farewell at x 952 and Trade 12 pixels to its left at
    // 790. On small screens the floors 200 and 120 take over.
    const int w = std::min(MAX_WIDTH, std::max(200, screen_w - 40));
    const int h = std::min(HEIGHT, std::max(120, screen_h / 2));
    box_ = SDL_Rect{(screen_w - w) / 2, screen_h - h - 24, w, h};
    const int y = box_.y + box_.h - PAD - BUTTON_H;
    farewell_button_ = SDL_Rect{box_.x + box_.w - PAD - BUTTON_W, y, BUTTON_W, BUTTON_H};
    trade_button_ = SDL_Rect{farewell_button_.x - 12 - BUTTON_W, y, BUTTON_W, BUTTON_H};
}

DialogueWindow::Choice DialogueWindow::_confirm() {
    if (!last_page()) {
        ++page_;
        return Choice::none;
    }
    // trade_chosen_ starts true, so Enter on a merchant's last page opens the shop unless the
    // player has toggled to Farewell.
    return merchant() && trade_chosen_ ? Choice::trade : Choice::closed;
}

DialogueWindow::Choice DialogueWindow::handle_event(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
        switch (event.key.keysym.sym) {
            case SDLK_ESCAPE: return Choice::closed;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE: return _confirm();
            case SDLK_LEFT:
            case SDLK_RIGHT:
            case SDLK_TAB:
                // The toggle only matters where both buttons show; elsewhere these keys are
                // swallowed.
                if (last_page() && merchant()) trade_chosen_ = !trade_chosen_;
                return Choice::none;
            default: return Choice::none;
        }
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const int x = event.button.x;
        const int y = event.button.y;
        if (last_page()) {
            if (merchant() && inside(trade_button_, x, y)) return Choice::trade;
            if (inside(farewell_button_, x, y)) return Choice::closed;
            return Choice::none;
        }
        // Before the last page, any click inside the box turns the page; clicks outside it do
        // nothing.
        if (inside(box_, x, y)) ++page_;
    }
    return Choice::none;
}

void DialogueWindow::_draw_button(SDL_Surface* screen, const FallbackFont& font, const SDL_Rect& area,
                                  const std::string& label, bool chosen) {
    fill_rounded_rect(screen, area, chosen ? BUTTON_CHOSEN : BUTTON, 8);
    draw_rect(screen, area, chosen ? NAME : EDGE, chosen ? 3 : 1, 8);
    const SDL_Surface* text = stamps_.get(font, 1, label, INK);
    if (text) blit(text, screen, area.x + (area.w - text->w) / 2, area.y + (area.h - text->h) / 2);
}

void DialogueWindow::draw(SDL_Surface* screen, const FallbackFont& title, const FallbackFont& body) {
    if (!screen) return;
    layout(screen->w, screen->h);
    fill_rounded_rect(screen, box_, PANEL, 14);
    draw_rect(screen, box_, EDGE, 3, 14);

    int text_x = box_.x + PAD;
    if (portrait_) {
        const SDL_Rect frame{box_.x + PAD, box_.y + PAD, PORTRAIT, PORTRAIT};
        if (portrait_->w == PORTRAIT && portrait_->h == PORTRAIT) {
            blit(portrait_.get(), screen, frame.x, frame.y);
        } else if (SurfacePtr scaled = scale(portrait_.get(), PORTRAIT, PORTRAIT)) {
            // A portrait of another size is scaled once and kept in place of the original, so
            // later frames blit it directly. If scaling fails, no portrait is drawn but the text
            // still moves right.
            portrait_ = share(std::move(scaled));
            blit(portrait_.get(), screen, frame.x, frame.y);
        }
        text_x += PORTRAIT + PAD;
    }
    stamps_.draw(screen, title, 0, dialogue_.name, NAME, text_x, box_.y + PAD - 4);

    const int text_w = box_.x + box_.w - PAD - text_x;
    const auto rows = TextWrap::wrap(dialogue_.lines[page_], std::max(40, text_w),
                                     [&](std::string_view s) { return body.width(s); }, 3);
    int y = box_.y + PAD + title.height() + 4;
    for (const std::string& row : rows) {
        stamps_.draw(screen, body, 1, row, INK, text_x, y);
        y += body.height();
    }

    const std::string counter = std::to_string(page_ + 1) + " / " + std::to_string(pages());
    if (last_page()) {
        if (merchant()) _draw_button(screen, body, trade_button_, "Trade", trade_chosen_);
        // Farewell is highlighted whenever Trade is not, so only one button looks chosen at a
        // time.
        _draw_button(screen, body, farewell_button_, "Farewell", !merchant() || !trade_chosen_);
        stamps_.draw(screen, body, 1, counter, HINT, text_x, box_.y + box_.h - PAD - body.height());
    } else {
        stamps_.draw(screen, body, 1, counter + "    Enter: next", HINT, text_x, box_.y + box_.h - PAD - body.height());
    }
}

}  // namespace vd
