#pragma once
// Talking and trading with the people of the map, for one stay on it: the prompt when one is in
// reach, the talk key and clicks, the "shop" messages, and the dialogue and shop windows. Nothing is
// asked of a server that did not announce "shop"; the NPCs then only stand and breathe.
//
// Threading: main thread only, like the rest of the stay.
#include "common/json_util.h"
#include "gfx/fallback_font.h"
#include "hud/name_plates.h"
#include "ingame/inventory_item.h"
#include "npc/dialogue_window.h"
#include "npc/map_npc.h"
#include "npc/shop_window.h"
#include "world/npc_group.h"

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vd {

class NpcInteraction {
public:
    static constexpr const char* FEATURE = "shop";
    static constexpr std::size_t MAX_REASON_BYTES = 120;
    static constexpr long long MAX_GOLD = 1'000'000'000;

    // What a finished trade tells the rest of the game (a coin sound, for one).
    struct TradeEvent {
        enum class Kind { bought, sold } kind = Kind::bought;
        long long gold = 0;  // the player's gold afterwards
    };
    // The player's collision box in world pixels.
    struct Box {
        double x = 0, y = 0, w = 128, h = 128;
    };
    struct Fonts {
        FallbackFont title;  // NPC names in the windows
        FallbackFont body;   // lines, rows and buttons
    };

    NpcInteraction(std::function<void(const Json&)> send, bool server_trades, Fonts fonts);

    // Clicks on the group's map NPCs ask for a talk (when in reach).
    void attach(NpcGroup& group);
    // Where the player is, each frame before events.
    void set_player_box(Box box) { player_ = box; }
    // The nearest NPC of the group in reach of the player, or null.
    const MapNpc* in_reach(const NpcGroup& group) const;
    // Says "[NPC] In reach: {name}" once each time another NPC becomes the nearest in reach (the
    // prompt shows from then on); once per frame, after set_player_box. Silent when the server does
    // not trade (no prompt shows either).
    void note_reach(const NpcGroup& group);
    // The talk action: a talk with the nearest NPC in reach, if any.
    void talk_nearest(const NpcGroup& group);
    void talk_to(const MapNpc& npc);

    // "npc_dialogue", "shop_bought" and "shop_sold"; false for any other action. A trade's gold goes
    // into `player_stats` at once.
    bool handle_message(const std::string& action, const Json& message, Json& player_stats);
    // A "shop_refused" report: shown in the open window (or as a printed line). False for others.
    bool handle_failure(const std::string& action, const Json& message);

    bool is_open() const { return dialogue_ || shop_; }
    void close();
    // An event while a window is open (keys, mouse, pad); the bag as the inventory holds it.
    void handle_event(const SDL_Event& event, const std::map<long long, InventoryItem>& bag);

    // Name plates over the NPCs and the prompt over the one in reach, on the world surface; no prompt
    // without a talk key (a fallen player talks to nobody).
    void draw_world(SDL_Surface* world, const NpcGroup& group, NamePlates& plates, int cam_x, int cam_y,
                    const std::string& talk_key);
    // The open window on the window surface.
    void draw_windows(SDL_Surface* screen, long long gold, const std::map<long long, InventoryItem>& bag);

    void on_trade(std::function<void(const TradeEvent&)> listener) { on_trade_ = std::move(listener); }
    // Asked for after every trade: the inventory again.
    void on_bag_changed(std::function<void()> listener) { on_bag_changed_ = std::move(listener); }

    DialogueWindow* dialogue() { return dialogue_.get(); }
    ShopWindow* shop() { return shop_.get(); }
    bool server_trades() const { return server_trades_; }

private:
    void _open_dialogue(const Json& data);
    void _traded(TradeEvent::Kind kind, const Json& data, Json& player_stats);
    void _send_request(const ShopWindow::Request& request);
    // A pad button as the key the windows read; the flag tells whether it means Shift.
    static std::optional<SDL_Event> _pad_key(const SDL_Event& event, bool& shift);

    std::function<void(const Json&)> send_;
    bool server_trades_;
    Fonts fonts_;
    Box player_;
    std::optional<long long> pending_talk_;
    std::optional<long long> in_reach_;  // npc_id of the nearest in reach at the last note_reach
    std::optional<ShopWindow::Request> pending_trade_;
    std::unique_ptr<DialogueWindow> dialogue_;
    std::unique_ptr<ShopWindow> shop_;
    std::function<void(const TradeEvent&)> on_trade_;
    std::function<void()> on_bag_changed_;
    std::map<long long, std::string> looks_;  // npc_id to the look of its art, for the portrait
    std::map<std::string, SharedSurface> portraits_;
    TextStamps prompt_stamps_;
};

}  // namespace vd
