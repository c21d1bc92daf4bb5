#pragma once
// A merchant's window: the stock on the left (icon, name, price; prices the player cannot pay in
// grey) with the player's gold, and the bag on the right. Buying: Enter or a click on a row, the
// pad's A; with Shift (the pad's X) five at once. Selling: a right click on a bag item, or dragging
// it onto the stock; Enter (A) on a bag item when the bag has the focus. Left and Right move the
// focus between stock and bag, Up and Down (and the d-pad) the selection. Escape (B) closes.
// Hovering an item shows its details with the price or what the merchant pays.
#include "common/json_util.h"
#include "gfx/fallback_font.h"
#include "ingame/inventory_item.h"
#include "npc/npc_dialogue.h"
#include "npc/text_stamps.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class ShopWindow {
public:
    static constexpr int BULK = 5;  // pieces bought or sold with Shift
    static constexpr int BAG_COLS = 10;
    static constexpr int BAG_ROWS = 6;

    struct Request {
        enum class Kind { buy, sell } kind = Kind::buy;
        std::string item_id;       // buy
        Json inventory_item_id;    // sell
        int quantity = 1;
    };
    struct Reply {
        bool close = false;
        std::optional<Request> request;
    };
    enum class Focus { stock, bag };

    ShopWindow(long long npc_id, std::string merchant, std::vector<ShopOffer> offers);

    // Lays the window out for a screen of this size (drawing does it too).
    void layout(int screen_w, int screen_h);
    // One event with the bag as the inventory holds it. Shift is read from the event (keys) or from
    // `shift_held` (mouse and pad).
    Reply handle_event(const SDL_Event& event, const std::map<long long, InventoryItem>& bag, bool shift_held);
    void draw(SDL_Surface* screen, const FallbackFont& title, const FallbackFont& body, long long gold,
              const std::map<long long, InventoryItem>& bag, SDL_Point pointer);

    // The server's answer to the last request, shown at the bottom of the stock.
    void show_refusal(std::string reason);
    void show_done(std::string text);
    const std::string& message() const { return message_; }
    bool message_is_refusal() const { return refusal_; }

    // What the merchant pays for a piece of an item: a quarter of its value, at least 1 gold.
    static long long sell_price(const InventoryItem& item);

    long long npc_id() const { return npc_id_; }
    const std::vector<ShopOffer>& offers() const { return offers_; }
    Focus focus() const { return focus_; }
    int selected_offer() const { return selected_offer_; }
    int selected_slot() const { return selected_slot_; }
    SDL_Rect stock_row(int index) const;
    SDL_Rect bag_cell(int slot) const;
    SDL_Rect stock_panel() const { return stock_panel_; }

private:
    std::optional<Request> _buy(int index, bool bulk) const;
    std::optional<Request> _sell(int slot, const std::map<long long, InventoryItem>& bag, bool bulk) const;
    Reply _key(const SDL_Keysym& key, const std::map<long long, InventoryItem>& bag);
    Reply _mouse_down(const SDL_MouseButtonEvent& button, const std::map<long long, InventoryItem>& bag, bool shift);
    Reply _mouse_up(const SDL_MouseButtonEvent& button, const std::map<long long, InventoryItem>& bag, bool shift);
    std::optional<int> _offer_at(SDL_Point p) const;
    std::optional<int> _slot_at(SDL_Point p) const;
    void _draw_stock(SDL_Surface* screen, const FallbackFont& body, long long gold);
    void _draw_bag(SDL_Surface* screen, const FallbackFont& body, const std::map<long long, InventoryItem>& bag);
    void _draw_details(SDL_Surface* screen, const FallbackFont& body, const std::map<long long, InventoryItem>& bag,
                       SDL_Point pointer, long long gold);
    SharedSurface _icon(const SharedSurface& source, int size);

    long long npc_id_;
    std::string merchant_;
    std::vector<ShopOffer> offers_;
    Focus focus_ = Focus::stock;
    int selected_offer_ = 0;
    int selected_slot_ = 0;
    std::optional<int> dragged_slot_;
    std::string message_;
    bool refusal_ = false;
    SDL_Rect stock_panel_{0, 0, 0, 0};
    SDL_Rect bag_panel_{0, 0, 0, 0};
    int row_h_ = 48;
    int cell_ = 48;
    int header_ = 64;
    TextStamps stamps_;
    std::map<std::pair<const SDL_Surface*, int>, std::pair<SharedSurface, SharedSurface>> icons_;
};

}  // namespace vd
