#pragma once
// The inventory and equipment window: the bag of 60 slots and the gear worn, mirrored from the
// server. Every gesture becomes a request; the model changes only when "inventory_data" arrives.
//
// Threading: every call comes from the main thread. The game loop hands server messages to the
// main thread and applies them between frames, so replies, events and drawing never overlap.
#include "common/json_util.h"
#include "gfx/font.h"
#include "gfx/surface.h"
#include "gfx/text_cache.h"
#include "ingame/inventory_item.h"
#include "ingame/inventory_layout.h"

#include <SDL.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace vd {

class GameClient;

class InventoryWindow {
public:
    // One row of the gear table; the order decides which region wins where two overlap.
    struct Gear {
        const char* name;
        SDL_Color key_color;
        const char* server_slot;                  // key of the equipped map, nullptr for "Shield"
        std::vector<std::string> accepts;         // item types a drop accepts
    };
    static const std::vector<Gear>& gear_table();
    // Gear name to equipped map key, including "Gloves", which has no region.
    static const std::map<std::string, std::string>& gear_to_server_slot();
    // The nine keys of the equipped map.
    static const std::array<const char*, 9>& equipped_keys();

    static constexpr int rows = InventoryLayout::ROWS;
    static constexpr int cols = InventoryLayout::COLS;
    static constexpr const char* BACKGROUND_IMAGE = "images/UI/inventory.png";
    static constexpr const char* MASK_IMAGE = "images/UI/inventory_mask.png";

    // `update_player_weapon` is the game loop's weapon refresh (its _update_player_weapon), run after
    // "inventory_data", "item_equipped" and "item_unequipped"; it usually hands equipped_weapon_data()
    // to the player. Loads the background and the mask (the display must exist).
    InventoryWindow(Font font, GameClient& network_client, std::function<void()> update_player_weapon);

    void toggle();
    // Called for a double-click on a potion in the bag (the item asked to be used).
    void set_use_handler(std::function<void(const InventoryItem&)> use) { use_item_ = std::move(use); }
    void request_inventory();
    void handle_response(const std::string& action, const Json& data);
    void handle_inventory_data(const Json& data);

    // The weapon object for the player: the bag item whose id is in "weapon_slot", as
    // {"item_id", "seed_data": {"name", "subtype", "stats"}}; nothing when no worn weapon is in the bag.
    std::optional<Json> equipped_weapon_data() const;
    // The worn items as the status window reads them: equipped map key to {"name", "bonuses"},
    // the bonuses being the item's stats. Slots that are empty, or whose item is not in the bag, are left out.
    Json worn_equipment() const;

    // Lays the window out for a screen of this size (cached until the size changes).
    void resize(const SDL_Surface* screen);
    void resize(int screen_w, int screen_h);

    // One input event while the window is open; the player is not used.
    template <class PlayerT>
    void handle_event(const SDL_Event& event, const PlayerT& /*player*/) { handle_event(event); }
    void handle_event(const SDL_Event& event);

    // Draws the window for the player (title and gold come from its stats) at the current pointer.
    template <class PlayerT>
    void draw(SDL_Surface* screen, const PlayerT& player) { draw(screen, player.stats, current_pointer()); }
    void draw(SDL_Surface* screen, const Json& player_stats, SDL_Point pointer);

    static SDL_Color _get_grade_color(const std::string& grade);
    // Where a w x h picture centred in `area` has its top-left corner.
    static SDL_Point centred_in(const SDL_Rect& area, int w, int h);
    // The details box's lines, their colours and its rectangle for an item at a pointer position.
    struct DetailsBox {
        std::vector<std::string> lines;
        std::vector<SDL_Color> colors;
        SDL_Rect rect{0, 0, 0, 0};
        int line_height = 0;
        bool has_icon = false;
    };
    // An item's details show at most this many lines (the last one then says how many more there are),
    // each at most this many characters; the box is at most this wide.
    static constexpr std::size_t MAX_DETAIL_LINES = 30;
    static constexpr std::size_t MAX_DETAIL_CHARS = 80;
    static constexpr int MAX_DETAILS_WIDTH = 900;
    // `font` is the default font at size 22.
    static DetailsBox layout_details(const InventoryItem& item, SDL_Point pointer, int screen_w, int screen_h,
                                     const Font& font);

    // The gear region (name) or bag slot (index) under a screen position, first match wins.
    std::optional<std::string> gear_at(SDL_Point p) const;
    std::optional<int> slot_at(SDL_Point p) const;
    static SDL_Point current_pointer();

    // Model and state, read by the game loop and the dispatcher.
    bool is_open = false;
    std::map<long long, InventoryItem> items;          // bag slot index to item
    Json equipped_slots;                               // the nine keys, each an item id or null
    std::optional<SDL_Rect> bg_rect;                   // set by every draw
    std::array<SDL_Rect, InventoryLayout::SLOT_COUNT> slots{};
    std::map<std::string, SDL_Rect> gear_slots;        // relative to the window's corner
    SharedSurface dragging_item;
    std::optional<long long> dragging_slot;
    SDL_Point drag_offset{0, 0};

private:
    void send_request(const char* action, const Json& item_id);
    void _equip(const Json& item_id);
    void _unequip(const Json& item_id);
    void _move(long long from_slot, long long to_slot);
    void _drop(long long slot);
    void _gear_drop(const std::string& gear_name);
    // A double-click on a potion: handed to the use handler; false when it is not one.
    bool _use_at(SDL_Point p);
    void _left_press(SDL_Point p);
    void _left_release(SDL_Point p);
    void _right_press(SDL_Point p);
    void _end_drag();
    const InventoryItem* item_in(long long slot) const;
    const InventoryItem* worn_item(const Json& item_id) const;
    SharedSurface cached_icon(const std::string& image_path);
    SharedSurface scaled(const SharedSurface& icon, int w, int h);
    // The default font at a size, opened once for the window's life.
    const Font& font(int size);
    // Text in the default font at a size, rendered once and kept (the same few texts every frame).
    const SDL_Surface* text(int size, const std::string& content, SDL_Color color);
    void draw_text(SDL_Surface* screen, int size, const std::string& content, SDL_Color color, int x, int y);

    void _draw_gear(SDL_Surface* screen);
    void _draw_title_and_gold(SDL_Surface* screen, const Json& player_stats);
    void _draw_items(SDL_Surface* screen, SDL_Point pointer);
    void _draw_details(SDL_Surface* screen, SDL_Point pointer);

    Font font_;
    GameClient& client_;
    std::function<void()> update_player_weapon_;
    std::function<void(const InventoryItem&)> use_item_;
    SurfacePtr background_image_;
    SurfacePtr mask_image_;
    std::optional<InventoryLayout> layout_;
    SurfacePtr background;                             // scaled for the current screen
    std::map<std::string, SharedSurface> icon_cache_;  // loaded icons by path
    SharedSurface placeholder_;                        // the icon of every item whose icon failed
    // Smoothly scaled icons by source and size; the entry keeps its source alive.
    std::map<std::tuple<const SDL_Surface*, int, int>, std::pair<SharedSurface, SharedSurface>> scaled_cache_;
    static constexpr std::size_t TEXT_CACHE_BYTES = std::size_t{2} << 20;
    TextCache text_cache_;
    std::map<int, Font> fonts_;
    SurfacePtr details_layer_;                         // the details box's panel, kept while its size holds
};

}  // namespace vd
