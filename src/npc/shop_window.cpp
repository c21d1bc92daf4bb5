/*
 * Lays out, drives and draws a merchant window of two panels: the stock list on the left and a
 * grid of BAG_COLS by BAG_ROWS bag cells on the right. handle_event sends keys and mouse buttons
 * to handlers that move the focus and selection and turn a buy or sell action into a Request
 * inside the returned Reply; the window only proposes requests and changes neither the bag nor the
 * gold it is given. draw runs layout first, so the hit tests (stock_row, bag_cell, _offer_at,
 * _slot_at) use the geometry of the last layout. Rendered texts and scaled icons are kept across
 * frames in stamps_ and icons_.
 */
#include "npc/shop_window.h"

#include "gfx/raster.h"
#include "npc/window_palette.h"

#include <algorithm>

namespace vd {

namespace {

using namespace npc_palette;
constexpr SDL_Color GREYED{120, 116, 126, 255};
constexpr SDL_Color GOLD{246, 200, 80, 255};
constexpr SDL_Color REFUSED{255, 110, 100, 255};
constexpr SDL_Color DONE{140, 220, 130, 255};
constexpr SDL_Color ROW_CHOSEN{70, 58, 96, 255};
constexpr SDL_Color CELL{44, 40, 58, 255};
constexpr SDL_Color CELL_EDGE{90, 84, 110, 255};
constexpr SDL_Color DETAILS{30, 30, 30, 240};
constexpr int PAD = 12;
constexpr int FOOTER = 64;
constexpr std::size_t MAX_DETAIL_LINES = 16;

bool inside(const SDL_Rect& r, SDL_Point p) { return SDL_PointInRect(&p, &r) == SDL_TRUE; }

bool shift_in(const SDL_Keysym& key) { return (key.mod & KMOD_SHIFT) != 0; }

}  // namespace

ShopWindow::ShopWindow(long long npc_id, std::string merchant, std::vector<ShopOffer> offers)
    : npc_id_(npc_id), merchant_(std::move(merchant)), offers_(std::move(offers)) {}

long long ShopWindow::sell_price(const InventoryItem& item) {
    // A value that is not a JSON number counts as 0, and a fractional value is truncated toward
    // zero. Value 10 gives 10 / 4 = 2; value 3 gives 0, which the floor raises to 1.
    const long long value = item.value.is_number() ? static_cast<long long>(item.value.get<double>()) : 0;
    return std::max(1LL, value / 4);
}

void ShopWindow::layout(int screen_w, int screen_h) {
    // The cells share 45% of the width left after an 80 px margin, clamped to 28..56 px. A 1280 px
    // screen gives 1200 * 45 / 100 / 10 = 54; an 800 px screen gives 32.
    cell_ = std::clamp((screen_w - 80) * 45 / 100 / BAG_COLS, 28, 56);
    const int bag_w = BAG_COLS * cell_ + 2 * PAD;
    // The stock panel takes what remains after the bag and 60 px of margins, clamped to 260..480.
    // At 1280 px with 54 px cells, the bag is 564 px wide and 1280 - 564 - 60 = 656 is cut to 480.
    const int stock_w = std::clamp(screen_w - bag_w - 60, 260, 480);
    // At least one row, so an empty stock does not divide by zero below.
    const int rows = std::max<int>(static_cast<int>(offers_.size()), 1);
    // Row height shares the height left after margin, header and footer among the rows. A 720 px
    // screen with 4 offers gives (720 - 80 - 64 - 64) / 4 = 128, clamped to 54.
    row_h_ = std::clamp((screen_h - 80 - header_ - FOOTER) / rows, 30, 54);
    // Both panels get the height of the taller content. With 54 px cells the bag needs 64 + 324 +
    // 64 = 452, which beats 344 for four 54 px rows.
    const int height = std::max(header_ + rows * row_h_ + FOOTER, header_ + BAG_ROWS * cell_ + FOOTER);
    // Centres both panels with a 20 px gap between them; on a screen too small for that, they
    // start at the edge.
    const int left = std::max(0, (screen_w - stock_w - 20 - bag_w) / 2);
    const int top = std::max(0, (screen_h - height) / 2);
    stock_panel_ = SDL_Rect{left, top, stock_w, height};
    bag_panel_ = SDL_Rect{left + stock_w + 20, top, bag_w, height};
}

SDL_Rect ShopWindow::stock_row(int index) const {
    // Rows start below header_ and are 2 px shorter than their pitch, which leaves a gap between
    // them.
    return SDL_Rect{stock_panel_.x + PAD, stock_panel_.y + header_ + index * row_h_, stock_panel_.w - 2 * PAD, row_h_ - 2};
}

SDL_Rect ShopWindow::bag_cell(int slot) const {
    // Slots run row by row: slot 23 sits in column 3 of row 2. Each cell is 2 px smaller than its
    // pitch.
    return SDL_Rect{bag_panel_.x + PAD + (slot % BAG_COLS) * cell_, bag_panel_.y + header_ + (slot / BAG_COLS) * cell_,
                    cell_ - 2, cell_ - 2};
}

std::optional<int> ShopWindow::_offer_at(SDL_Point p) const {
    for (int i = 0; i < static_cast<int>(offers_.size()); ++i)
        if (inside(stock_row(i), p)) return i;
    return std::nullopt;
}

// Scans all 60 cells whether or not they hold an item, so an empty cell still yields its slot.
std::optional<int> ShopWindow::_slot_at(SDL_Point p) const {
    for (int slot = 0; slot < BAG_COLS * BAG_ROWS; ++slot)
        if (inside(bag_cell(slot), p)) return slot;
    return std::nullopt;
}

std::optional<ShopWindow::Request> ShopWindow::_buy(int index, bool bulk) const {
    // An index outside the stock, such as the selection 0 in a shop with no offers, yields no
    // request.
    if (index < 0 || index >= static_cast<int>(offers_.size())) return std::nullopt;
    const ShopOffer& offer = offers_[static_cast<std::size_t>(index)];
    Request request;
    request.kind = Request::Kind::buy;
    request.item_id = offer.item_id;
    // A bulk buy never asks for more than the offer's stack_limit: a limit of 3 gives 3 instead of
    // 5.
    request.quantity = bulk ? std::min(BULK, offer.stack_limit) : 1;
    return request;
}

std::optional<ShopWindow::Request> ShopWindow::_sell(int slot, const std::map<long long, InventoryItem>& bag,
                                                     bool bulk) const {
    // The bag is keyed by slot. An empty slot, or an item with a null id, yields no request.
    auto found = bag.find(slot);
    if (found == bag.end() || found->second.id.is_null()) return std::nullopt;
    Request request;
    request.kind = Request::Kind::sell;
    request.inventory_item_id = found->second.id;
    // A bulk sale takes the stack's quantity, clamped to 1..BULK: a stack of 2 sells 2, a stack of
    // 12 sells 5.
    request.quantity = bulk ? static_cast<int>(std::clamp<long long>(found->second.quantity, 1, BULK)) : 1;
    return request;
}

ShopWindow::Reply ShopWindow::handle_event(const SDL_Event& event, const std::map<long long, InventoryItem>& bag,
                                           bool shift_held) {
    switch (event.type) {
        case SDL_KEYDOWN: return _key(event.key.keysym, bag);
        case SDL_MOUSEBUTTONDOWN: return _mouse_down(event.button, bag, shift_held);
        case SDL_MOUSEBUTTONUP: return _mouse_up(event.button, bag, shift_held);
        // Other event types, such as motion or wheel, give an empty Reply: no close and no
        // request.
        default: return {};
    }
}

ShopWindow::Reply ShopWindow::_key(const SDL_Keysym& key, const std::map<long long, InventoryItem>& bag) {
    Reply reply;
    const int offers = static_cast<int>(offers_.size());
    const int slots = BAG_COLS * BAG_ROWS;
    switch (key.sym) {
        case SDLK_ESCAPE: reply.close = true; break;
        case SDLK_UP:
            // Up and Down wrap. In the stock, Up from the first offer goes to the last. In the bag
            // they move by one row over all 60 slots, so Up from slot 3 gives (3 + 60 - 10) % 60 =
            // 53, the same column in the bottom row.
            if (focus_ == Focus::stock && offers > 0) selected_offer_ = (selected_offer_ + offers - 1) % offers;
            if (focus_ == Focus::bag) selected_slot_ = (selected_slot_ + slots - BAG_COLS) % slots;
            break;
        case SDLK_DOWN:
            if (focus_ == Focus::stock && offers > 0) selected_offer_ = (selected_offer_ + 1) % offers;
            if (focus_ == Focus::bag) selected_slot_ = (selected_slot_ + BAG_COLS) % slots;
            break;
        case SDLK_LEFT:
            // Left from the leftmost bag column hands the focus to the stock; in the stock, Left
            // does nothing.
            if (focus_ == Focus::bag && selected_slot_ % BAG_COLS == 0) focus_ = Focus::stock;
            else if (focus_ == Focus::bag) --selected_slot_;
            break;
        case SDLK_RIGHT:
            // Right from the stock enters the bag at the slot chosen before; inside the bag it
            // stops at the last column.
            if (focus_ == Focus::stock) focus_ = Focus::bag;
            else if (selected_slot_ % BAG_COLS != BAG_COLS - 1) ++selected_slot_;
            break;
        case SDLK_TAB: focus_ = focus_ == Focus::stock ? Focus::bag : Focus::stock; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            // Shift is read from the key event's own modifiers here, not from shift_held.
            reply.request = focus_ == Focus::stock ? _buy(selected_offer_, shift_in(key))
                                                   : _sell(selected_slot_, bag, shift_in(key));
            break;
        default: break;
    }
    return reply;
}

ShopWindow::Reply ShopWindow::_mouse_down(const SDL_MouseButtonEvent& button,
                                          const std::map<long long, InventoryItem>& bag, bool shift) {
    Reply reply;
    const SDL_Point p{button.x, button.y};
    if (button.button == SDL_BUTTON_LEFT) {
        if (auto offer = _offer_at(p)) {
            focus_ = Focus::stock;
            selected_offer_ = *offer;
            // A left click on a row selects it and buys at once.
            reply.request = _buy(*offer, shift);
        } else if (auto slot = _slot_at(p)) {
            focus_ = Focus::bag;
            selected_slot_ = *slot;
            // A left click on an occupied cell only starts a drag; the sale happens on release
            // over the stock, in _mouse_up.
            if (bag.count(*slot)) dragged_slot_ = *slot;
        }
    } else if (button.button == SDL_BUTTON_RIGHT) {
        if (auto slot = _slot_at(p)) {
            focus_ = Focus::bag;
            selected_slot_ = *slot;
            // A right click sells straight away, without a drag.
            reply.request = _sell(*slot, bag, shift);
        }
    }
    return reply;
}

ShopWindow::Reply ShopWindow::_mouse_up(const SDL_MouseButtonEvent& button,
                                        const std::map<long long, InventoryItem>& bag, bool shift) {
    Reply reply;
    // Only a left release that ends a drag counts. The drag ends on that release wherever it
    // lands; nothing is sold outside the stock panel.
    if (button.button != SDL_BUTTON_LEFT || !dragged_slot_) return reply;
    const int slot = *dragged_slot_;
    dragged_slot_.reset();
    // A bag item let go over the stock is sold.
    if (inside(stock_panel_, SDL_Point{button.x, button.y})) reply.request = _sell(slot, bag, shift);
    return reply;
}

void ShopWindow::show_refusal(std::string reason) {
    // The message stays until the next show_refusal or show_done; refusal_ picks red or green in
    // draw.
    message_ = std::move(reason);
    refusal_ = true;
}

void ShopWindow::show_done(std::string text) {
    message_ = std::move(text);
    refusal_ = false;
}

// Keyed by the source's address and the target size. The entry also holds the source itself, which
// keeps that address in use while the key exists. A null source gives null.
SharedSurface ShopWindow::_icon(const SharedSurface& source, int size) {
    if (!source) return nullptr;
    const auto key = std::make_pair(source.get(), size);
    auto found = icons_.find(key);
    if (found != icons_.end()) return found->second.second;
    SharedSurface scaled = share(smooth_scale(source.get(), size, size));
    icons_[key] = {source, scaled};
    return scaled;
}

void ShopWindow::_draw_stock(SDL_Surface* screen, const FallbackFont& body, long long gold) {
    // Icons are 8 px shorter than the row, and are drawn 4 px in from the left and 3 px down.
    const int icon = row_h_ - 8;
    for (int i = 0; i < static_cast<int>(offers_.size()); ++i) {
        const ShopOffer& offer = offers_[static_cast<std::size_t>(i)];
        const SDL_Rect row = stock_row(i);
        if (focus_ == Focus::stock && i == selected_offer_) {
            fill_rounded_rect(screen, row, ROW_CHOSEN, 6);
            draw_rect(screen, row, TITLE, 2, 6);
        }
        if (SharedSurface picture = _icon(offer.item.image, icon)) blit(picture.get(), screen, row.x + 4, row.y + 3);
        // A row whose price exceeds the given gold greys both its name and its price.
        const bool affordable = offer.price <= gold;
        const int text_y = row.y + (row.h - body.height()) / 2;
        stamps_.draw(screen, body, 1, offer.item.name, affordable ? INK : GREYED, row.x + icon + 14, text_y);
        const std::string price = std::to_string(offer.price) + " g";
        const SDL_Surface* price_text = stamps_.get(body, 1, price, affordable ? GOLD : GREYED);
        // The price is right-aligned 8 px inside the row.
        if (price_text) blit(price_text, screen, row.x + row.w - price_text->w - 8, text_y);
    }
}

void ShopWindow::_draw_bag(SDL_Surface* screen, const FallbackFont& body, const std::map<long long, InventoryItem>& bag) {
    for (int slot = 0; slot < BAG_COLS * BAG_ROWS; ++slot) {
        const SDL_Rect cell = bag_cell(slot);
        fill_rect(screen, cell, CELL);
        const bool chosen = focus_ == Focus::bag && slot == selected_slot_;
        draw_rect(screen, cell, chosen ? TITLE : CELL_EDGE, chosen ? 2 : 1);
        auto found = bag.find(slot);
        // The cell being dragged is drawn empty, because its icon follows the pointer in draw.
        if (found == bag.end() || (dragged_slot_ && *dragged_slot_ == slot)) continue;
        const InventoryItem& item = found->second;
        if (SharedSurface picture = _icon(item.image, cell.w - 8)) blit(picture.get(), screen, cell.x + 4, cell.y + 4);
        if (item.is_equipped) stamps_.draw(screen, body, 2, "E", TITLE, cell.x + 3, cell.y + 1);
        if (item.quantity > 1) {
            // A count shows only for stacks of more than one, in the cell's bottom-right corner.
            const SDL_Surface* count = stamps_.get(body, 2, std::to_string(item.quantity), INK);
            if (count) blit(count, screen, cell.x + cell.w - count->w - 3, cell.y + cell.h - count->h);
        }
    }
}

void ShopWindow::_draw_details(SDL_Surface* screen, const FallbackFont& body,
                               const std::map<long long, InventoryItem>& bag, SDL_Point pointer, long long gold) {
    const InventoryItem* item = nullptr;
    std::string price_line;
    SDL_Color price_colour = GOLD;
    // A stock row under the pointer wins; a bag cell counts only when it holds an item.
    if (auto offer = _offer_at(pointer)) {
        const ShopOffer& o = offers_[static_cast<std::size_t>(*offer)];
        item = &o.item;
        price_line = "Price: " + std::to_string(o.price) + " gold";
        if (o.price > gold) price_colour = GREYED;
    } else if (auto slot = _slot_at(pointer); slot && bag.count(*slot)) {
        item = &bag.at(*slot);
        // An equipped item shows no price, only the note.
        price_line = item->is_equipped ? "Worn: unequip it to sell"
                                       : "Sells for " + std::to_string(sell_price(*item)) + " gold each";
    }
    if (!item) return;
    std::vector<std::string> lines = item->detail_lines();
    // At most 16 detail lines, plus the price line.
    if (lines.size() > MAX_DETAIL_LINES) lines.resize(MAX_DETAIL_LINES);
    lines.push_back(price_line);
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, body.width(line));
    const int line_h = body.height() + 2;
    // The box sits 20 px below and to the right of the pointer, its width capped at 700 px plus
    // padding.
    SDL_Rect box{pointer.x + 20, pointer.y + 20, std::min(widest, 700) + 2 * PAD, line_h * static_cast<int>(lines.size()) + 2 * PAD};
    // If the box would leave the screen, it flips to the left of or above the pointer, but never
    // past 0.
    if (box.x + box.w > screen->w) box.x = std::max(0, pointer.x - 20 - box.w);
    if (box.y + box.h > screen->h) box.y = std::max(0, pointer.y - 20 - box.h);
    fill_rounded_rect(screen, box, DETAILS, PAD);
    draw_rect(screen, box, SDL_Color{200, 200, 200, 255}, 2, PAD);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line gets the title colour, the last the price colour, and the rest ink. With
        // no detail lines, the price line is the first line and takes the title colour.
        const SDL_Color colour = i == 0 ? TITLE : i + 1 == lines.size() ? price_colour : INK;
        stamps_.draw(screen, body, 1, lines[i], colour, box.x + PAD, box.y + PAD + static_cast<int>(i) * line_h);
    }
}

void ShopWindow::draw(SDL_Surface* screen, const FallbackFont& title, const FallbackFont& body, long long gold,
                      const std::map<long long, InventoryItem>& bag, SDL_Point pointer) {
    // A null screen draws nothing and skips the layout.
    if (!screen) return;
    // Laid out every frame, so the window follows size changes and the hit tests match what is
    // shown.
    layout(screen->w, screen->h);
    for (const SDL_Rect& panel : {stock_panel_, bag_panel_}) {
        fill_rounded_rect(screen, panel, PANEL, 14);
        draw_rect(screen, panel, EDGE, 3, 14);
    }
    stamps_.draw(screen, title, 0, merchant_, TITLE, stock_panel_.x + PAD, stock_panel_.y + PAD);
    stamps_.draw(screen, title, 0, "Your bag", TITLE, bag_panel_.x + PAD, bag_panel_.y + PAD);
    const std::string gold_line = "Gold: " + std::to_string(gold);
    if (const SDL_Surface* text = stamps_.get(body, 1, gold_line, GOLD))
        blit(text, screen, bag_panel_.x + bag_panel_.w - PAD - text->w, bag_panel_.y + PAD + 4);
    _draw_stock(screen, body, gold);
    _draw_bag(screen, body, bag);

    // The footer shows the server's message, with the key hint one text line below it.
    const int footer_y = stock_panel_.y + stock_panel_.h - FOOTER + 8;
    if (!message_.empty())
        stamps_.draw(screen, body, 1, message_, refusal_ ? REFUSED : DONE, stock_panel_.x + PAD, footer_y);
    stamps_.draw(screen, body, 2, "Enter/click: buy   Shift: x5   Right click or drag: sell   Esc: close", HINT,
                 stock_panel_.x + PAD, footer_y + body.height() + 2);

    // A dragged item follows the pointer.
    if (dragged_slot_ && bag.count(*dragged_slot_))
        if (SharedSurface picture = _icon(bag.at(*dragged_slot_).image, cell_ - 8))
            blit(picture.get(), screen, pointer.x - picture->w / 2, pointer.y - picture->h / 2);
    _draw_details(screen, body, bag, pointer, gold);
}

}  // namespace vd
