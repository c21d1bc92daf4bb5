// The session's side of the server's messages: failures, the inventory, the character, the chat,
// and the routes the session's parts register (the play display, the people, travel); what concerns
// the map goes to the stay's routes.
#include "chat/chat.h"
#include "common/peer_text.h"
#include "common/print_line.h"
#include "network/shown_value.h"
#include "hud/play_loop_hud.h"
#include "ingame/inventory_window.h"
#include "network/game_client.h"
#include "npc/npc_interaction.h"
#include "player/player.h"
#include "travel/map_travel.h"
#include "world/game_loop.h"

namespace vd {

// Fills the session's two route tables: routes_ for ordinary replies and failure_routes_ for error
// reports, keyed by action. Travel and the play HUD then add their own routes to the same two
// tables. Some routes carry a feature name ("chat", NpcInteraction::FEATURE) as a third argument,
// and handle_server_message passes the server's features to each dispatch.
void GameLoop::_register_routes() {
    for (const char* action : {"inventory_data", "item_moved", "item_equipped", "item_unequipped", "item_dropped",
                               "item_added"}) {
        // Each inventory action reaches the inventory window under its own name, with the
        // message's "data" object, or an empty object when there is none.
        routes_.add(action, [this, name = std::string(action)](const Json& m) {
            inventory_window->handle_response(name, object_or_empty(m, "data"));
        });
    }
    routes_.add("character_update", [this](const Json& m) { _on_character_update(m); });
    routes_.add("item_dropped_from_enemy", [this](const Json& m) { _on_item_dropped(m); });
    routes_.add("inventory_full", [this](const Json& m) { _on_inventory_full(m); });
    routes_.add("chat_message", [this](const Json& m) { chat->handle_message(m); }, "chat");
    routes_.add("server_debug_hitbox", [this](const Json& m) { _on_server_debug_hitbox(m); });
    // The three NPC replies share one handler, which also gets the player's stats, such as the
    // gold it trades with.
    for (const char* action : {"npc_dialogue", "shop_bought", "shop_sold"}) {
        routes_.add(action, [this, name = std::string(action)](const Json& m) {
            npc_talk->handle_message(name, m, player->stats);
        }, NpcInteraction::FEATURE);
    }
    failure_routes_.add("shop_refused", [this](const Json& m) { npc_talk->handle_failure("shop_refused", m); },
                        NpcInteraction::FEATURE);
    travel_->register_routes(routes_, failure_routes_);
    play_hud->register_routes(routes_, failure_routes_);
}

// Picks one route per message, in a fixed order: error reports, then the session's routes, then
// the current stay's routes, then a debug line. A missing or non-string "action" becomes "", which
// none of the actions registered here use.
void GameLoop::handle_server_message(const Json& message) {
    const Json* action_field = find_field(message, "action");
    const std::string action = (action_field && action_field->is_string()) ? action_field->get<std::string>() : "";

    // Failure reports first, whatever the action.
    if (string_or(message, "status", "") == "error") {
        print_line("[Server Error] " + printable(string_or(message, "message", "Unknown error")));
        failure_routes_.dispatch(action, message, client->server_features());
        return;
    }
    const ServerFeatures features = client->server_features();
    // Session routes are tried before the stay's, so an action registered in both is handled by
    // the session.
    if (routes_.dispatch(action, message, features)) return;
    if (stay_->routes().dispatch(action, message, features)) return;
    print_line("[DEBUG] Unknown server action received: " + shown_or_none(action_field));
}

void GameLoop::_on_character_update(const Json& message) {
    const Json character = object_or_empty(message, "character");
    // A message without a "character" object leaves the stats as they were. Otherwise the stats
    // are replaced whole, by an empty object when "stats" is absent.
    if (character.empty()) return;
    player->stats = object_or_empty(character, "stats");
    print_line("[GameLoop] Character stats updated");
}

void GameLoop::_on_item_dropped(const Json& message) {
    const Json data = object_or_empty(message, "data");
    const Json item = object_or_empty(data, "item");
    const std::string item_name = string_or(object_or_empty(item, "seed_data"), "name", "Item");
    const Json* enemy_name = find_field(data, "enemy_name");
    // A null or absent enemy name prints as "Enemy".
    const std::string from = (enemy_name && !enemy_name->is_null()) ? to_display(*enemy_name) : "Enemy";
    print_line("[Loot] You received " + printable(item_name) + " from " + from + "!");
    // The inventory is asked for again only while its window is open.
    if (inventory_window->is_open) inventory_window->request_inventory();
}

void GameLoop::_on_inventory_full(const Json& message) {
    const std::string text = string_or(object_or_empty(message, "data"), "message", "Inventory is full!");
    print_line("[!] " + printable(text));
    notice.show(text);
}

// Absent rect fields print through shown_or_none; the whole "data" object goes to the player.
void GameLoop::_on_server_debug_hitbox(const Json& message) {
    const Json report = object_or_empty(message, "data");
    print_line("[CLIENT_DEBUG] Received server_debug_hitbox message");
    print_line("[CLIENT_DEBUG] Server hitbox data: attack_rect=" + shown_or_none(find_field(report, "attack_rect")) +
               ", enemy_rect=" + shown_or_none(find_field(report, "enemy_rect")));
    player->update_server_debug_data(report);
}

}  // namespace vd
