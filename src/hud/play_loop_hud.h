#pragma once
// The play loop on the client's side: the health display, the fall and return, the rewards that
// float up from the player and the use of potions. It takes the messages the server sends for
// these additions (the game loop's dispatcher routes them here) and only ever sends a request to
// a server that announced the addition: against a server without them, it shows the hit points
// the base protocol reports, and play goes on at 0 hit points.
#include "common/json_util.h"
#include "hud/death_overlay.h"
#include "hud/floating_text.h"
#include "hud/player_vitals.h"
#include "hud/vitals_hud.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vd {

class MessageRoutes;

class GameClient;
class InventoryItem;
class InventoryWindow;
class Notice;
class Player;

class PlayLoopHud {
public:
    static constexpr SDL_Color XP_COLOR{140, 205, 255, 255};
    static constexpr SDL_Color GOLD_COLOR{255, 210, 60, 255};
    static constexpr SDL_Color LEVEL_UP_COLOR{255, 240, 150, 255};
    static constexpr int REWARD_FONT_SIZE = 30;
    static constexpr int LEVEL_UP_FONT_SIZE = 54;
    static constexpr double LEVEL_UP_SECONDS = 2.5;
    static constexpr long long MAX_REWARD = 1'000'000'000;
    static constexpr double MAX_COORDINATE = 1.0e7;
    static constexpr std::size_t MAX_NOTICE_BYTES = 120;

    PlayLoopHud(Player& player, GameClient& client, InventoryWindow& inventory, Notice& notice);

    // The additions' messages of the play display, each gated by the addition that brings it; and the
    // failure it shows: a refused item use puts the server's reason in the in-game notice.
    void register_routes(MessageRoutes& routes, MessageRoutes& failures);
    // After the frame's messages: with "death", the overlay comes at 0 hit points and goes when they
    // return; without it there is none.
    void sync();
    void update(double dt);
    void draw(SDL_Surface* world, int camera_x, int camera_y);

    // Movement, attacks and the other play keys are off while the overlay is up.
    bool blocks_play() const { return overlay_.active(); }
    // An event while the overlay is up (`pointer` in world-surface pixels): true when it chose the
    // way back to the title menu.
    bool overlay_chooses_return(const SDL_Event& event, SDL_Point pointer) const {
        return overlay_.chooses_return(event, pointer);
    }

    // The potion key: the first health potion of the bag, by slot.
    void use_first_potion();
    // Asks the server to use a bag item (a double-click on a potion); false, and nothing sent, when
    // the server does not speak "potions".
    bool use_item(const InventoryItem& item);

    VitalsHud::Values values() const;
    const DeathOverlay& overlay() const { return overlay_; }
    const std::vector<FloatingText>& floating_texts() const { return texts_; }

private:
    bool _speaks(const char* feature) const;
    void _vitals(const Json& data);
    void _use_refused(const Json& message);
    void _respawn(const Json& data);
    void _reward(const Json& data);
    void _item_used(const Json& data);
    void _float(const std::string& text, SDL_Color color, int size, double rise, double lifetime);

    Player& player_;
    GameClient& client_;
    InventoryWindow& inventory_;
    Notice& notice_;
    VitalsHud hud_;
    DeathOverlay overlay_;
    std::vector<FloatingText> texts_;
    std::optional<std::pair<double, double>> mana_;
};

}  // namespace vd
