#include "server/handlers/play_handler.h"

#include <array>
#include <string_view>

namespace vd {

namespace {
constexpr std::array<std::string_view, 9> PLAY_ACTIONS = {"update_state", "attack",       "request_map_state",
                                                        "loot",         "get_inventory", "move_item",
                                                        "equip_item",   "unequip_item",  "drop_item"};
}  // namespace

bool PlayHandler::is_play_action(const std::string& action) {
    for (std::string_view a : PLAY_ACTIONS)
        if (a == action) return true;
    return false;
}

void PlayHandler::_inventory_reply(const SessionPtr& session, OnlinePlayer& player, const char* action,
                                   const Json& data, const InventoryError& error, bool equipment_may_change) {
    if (error) {
        session->send_json(error_message(*error));
        return;
    }
    if (equipment_may_change) ctx_.world.refresh_equipment(player);
    session->send_json(Json{{"action", action}, {"data", data}});
}

bool PlayHandler::handle(const std::string& action, const SessionPtr& session, OnlinePlayer& player,
                         const Json& data) {
    const double now = ctx_.clock_now();
    const long long char_id = player.char_id();
    if (action == "update_state") {
        if (auto error = ctx_.world.update_state(player, data, now)) session->send_json(error_message(*error));
        return true;
    }
    if (action == "attack") {
        if (auto error = ctx_.world.attack(player, data, now)) session->send_json(error_message(*error));
        return true;
    }
    if (action == "request_map_state") {
        if (Json moved = ctx_.world.settle_entry(player, now); !moved.is_null()) session->send_json(moved);
        session->send_json(ctx_.world.map_snapshot(player));
        // Play starts here on the client: what opting in sent may have come before it could show it.
        ctx_.world.rules().on_opt_in(player);
        return true;
    }
    if (action == "loot") {
        session->send_json(error_message("Nothing to loot here"));
        return true;
    }
    if (action == "get_inventory") {
        session->send_json(Json{{"action", "inventory_data"}, {"data", ctx_.inventory.inventory_data(char_id)}});
        return true;
    }
    auto item = get_integer(data, "inventory_item_id");
    if (!item) {
        session->send_json(error_message("Missing inventory_item_id"));
        return true;
    }
    const Json ref{{"inventory_item_id", *item}};
    if (action == "move_item") {
        auto slot = get_integer(data, "new_slot_position");
        if (!slot) {
            session->send_json(error_message("Missing new_slot_position"));
            return true;
        }
        Json reply = ref;
        reply["new_slot_position"] = *slot;
        _inventory_reply(session, player, "item_moved", reply, ctx_.inventory.move_item(char_id, *item, *slot), false);
    } else if (action == "equip_item") {
        _inventory_reply(session, player, "item_equipped", ref, ctx_.inventory.equip_item(char_id, *item, player.row.stats), true);
    } else if (action == "unequip_item") {
        _inventory_reply(session, player, "item_unequipped", ref, ctx_.inventory.unequip_item(char_id, *item), true);
    } else if (action == "drop_item") {
        _inventory_reply(session, player, "item_dropped", ref, ctx_.inventory.drop_item(char_id, *item), true);
    } else {
        return false;
    }
    return true;
}

}  // namespace vd
