/*
 * Registers a character's bag requests on the action table. "get_inventory" answers at once with
 * the bag's data. The four item requests share one route built by _add_item_route. That route
 * reads "inventory_item_id", runs a per-request change against the context's inventory, and
 * answers with the request's reply action or an error message. A change may add fields to the
 * reply, or return an error to refuse. Equipping, unequipping and dropping also refresh the
 * player's equipment in the world.
 */
#include "server/handlers/inventory_handler.h"

namespace vd {

void InventoryHandler::_add_item_route(ActionTable& table, const char* action, const char* reply_action,
                                       bool equipment_may_change, Change change) {
    table.add(action, {ActionTable::Needs::character, nullptr,
                       [this, reply_action, equipment_may_change, change](const Request& r) {
                           // The item id is checked once here for every item route, so each change
                           // lambda always receives a present integer.
                           auto item = get_integer(r.data, "inventory_item_id");
                           if (!item) return r.session->send_json(error_message("Missing inventory_item_id"));
                           // The reply starts with the item id; a change may add its own fields
                           // before the reply is sent.
                           Json reply{{"inventory_item_id", *item}};
                           // A set error refuses the request: no equipment refresh, and only the
                           // error message goes out.
                           if (InventoryError error = change(*r.player, *item, r.data, reply))
                               return r.session->send_json(error_message(*error));
                           // Only routes flagged as able to change what is worn refresh the
                           // player's equipment, and only after a successful change.
                           if (equipment_may_change) ctx_.world.refresh_equipment(*r.player);
                           r.session->send_json(Json{{"action", reply_action}, {"data", reply}});
                       },
                       ActionTable::Writes::yes});
}

void InventoryHandler::add_routes(ActionTable& table) {
    table.add("get_inventory", {ActionTable::Needs::character, nullptr, [this](const Request& r) {
                                    r.session->send_json(Json{{"action", "inventory_data"},
                                                              {"data", ctx_.inventory.inventory_data(r.player->char_id())}});
                                }});
    // A reference into the context this handler holds, so the lambdas capture the inventory
    // itself, not a copy.
    Inventory& bag = ctx_.inventory;
    _add_item_route(table, "move_item", "item_moved", false,
                    [&bag](OnlinePlayer& p, long long item, const Json& data, Json& reply) -> InventoryError {
                        // The slot goes into the reply before the move; if the move is refused,
                        // the reply is dropped and only the error is sent.
                        auto slot = get_integer(data, "new_slot_position");
                        if (!slot) return "Missing new_slot_position";
                        reply["new_slot_position"] = *slot;
                        return bag.move_item(p.char_id(), item, *slot);
                    });
    _add_item_route(table, "equip_item", "item_equipped", true,
                    [&bag](OnlinePlayer& p, long long item, const Json&, Json&) {
                        // Equipping is the one change that is given the character's stats row.
                        return bag.equip_item(p.char_id(), item, p.row.stats);
                    });
    _add_item_route(table, "unequip_item", "item_unequipped", true,
                    [&bag](OnlinePlayer& p, long long item, const Json&, Json&) { return bag.unequip_item(p.char_id(), item); });
    _add_item_route(table, "drop_item", "item_dropped", true,
                    [&bag](OnlinePlayer& p, long long item, const Json&, Json&) { return bag.drop_item(p.char_id(), item); });
}

}  // namespace vd
