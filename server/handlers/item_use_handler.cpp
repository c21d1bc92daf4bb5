/*
 * Handles "use_item" for connections that opted in to "potions". It checks the item id and that
 * the character is alive, then asks the inventory for the consumable. It reads "heal" and "mana"
 * from the item's seed stats and refuses when neither would change anything. Otherwise it takes
 * one from the bag, heals through the world rules and raises MP directly, then replies "item_used"
 * and sends the vitals.
 */
#include "server/handlers/item_use_handler.h"

#include "server/handlers/refusal.h"
#include "server/world/play_loop_rules.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

// Every refusal here carries the action "item_use_refused".
Json refused(const std::string& reason) { return refusal("item_use_refused", reason); }

}  // namespace

void ItemUseHandler::add_routes(ActionTable& table) {
    table.add("use_item", {ActionTable::Needs::character, FEATURE,
                           [this](const Request& r) { handle_use_item(r.session, *r.player, r.data); },
                           ActionTable::Writes::yes});
}

void ItemUseHandler::handle_use_item(const SessionPtr& session, OnlinePlayer& player, const Json& data) {
    auto item = get_integer(data, "inventory_item_id");
    if (!item) return session->send_json(refused("Missing inventory_item_id"));
    if (!player.alive()) return session->send_json(refused("You have fallen"));
    const Inventory::Consumable use = ctx_.inventory.consumable(player.char_id(), *item);
    // A null definition means the bag refused the use; its reason is passed on as it is.
    if (!use.def) return session->send_json(refused(use.refusal));

    const Json stats = object_or_empty(use.def->seed_data, "stats");
    // Negative values are clamped to 0, so an item never drains health or mana.
    const double heal = std::max(0.0, number_or(stats, "heal", 0));
    const double mana = std::max(0.0, number_or(stats, "mana", 0));
    const double hp = number_or(player.row.stats, "HP", 0);
    const double mp = number_or(player.row.stats, "MP", 0);
    // If MAX_MP is missing it equals MP, so mana cannot raise MP. Example: MP 30 with no MAX_MP
    // gives max_mp 30.
    const double max_mp = std::max(mp, number_or(player.row.stats, "MAX_MP", mp));
    const bool hp_full = hp >= PlayLoopRules::max_hp(player.row.stats);
    // Refused only when neither effect can apply. The reason names health whenever heal is
    // positive: heal 20 and mana 10 with both full gives "Your health is already full".
    if ((heal <= 0 || hp_full) && (mana <= 0 || mp >= max_mp))
        return session->send_json(refused(heal > 0 ? "Your health is already full" : "Your mana is already full"));

    // Taken from the bag first; its write is queued before any save of the healed stats.
    const int left = ctx_.inventory.use_one(player.char_id(), *item);
    // Called even when heal is 0, as for a mana-only item; the rules decide how much was healed.
    const double healed = ctx_.world.rules().heal(player, heal);
    if (mana > 0 && mp < max_mp) {
        // Capped and rounded. Example: MP 30, mana 25, MAX_MP 50 gives 50.
        player.row.stats["MP"] = std::llround(std::min(max_mp, mp + mana));
        // Marks the character as changed, since MP was written outside the rules.
        player.dirty = true;
    }
    Json reply = Json::object();
    reply["inventory_item_id"] = *item;
    reply["item_id"] = use.def->item_id;
    reply["healed"] = std::llround(healed);
    reply["quantity"] = left;
    session->send_json(Json{{"action", "item_used"}, {"data", std::move(reply)}});
    // The vitals go out after the "item_used" reply.
    PlayLoopRules::send_vitals(player);
}

}  // namespace vd
