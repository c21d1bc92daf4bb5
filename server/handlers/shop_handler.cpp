/*
 * Serves the "shop" addition's three requests through one handler. Each request first looks up and
 * checks the named NPC. It then either returns the NPC's dialogue or trades through the Shop built
 * over the context's inventory. A trade passes in the player's current gold and gets back either a
 * refusal or the new gold with reply data. On success the gold is written to the character's stats
 * and logged, and the client receives the trade reply and then a character update.
 */
#include "server/handlers/shop_handler.h"

#include "common/print_line.h"
#include "server/handlers/refusal.h"
#include "server/world/map_geometry.h"
#include "server/world/play_loop_rules.h"

#include <algorithm>
#include <string_view>

namespace vd {

namespace {

Json refused(const std::string& reason) { return refusal("shop_refused", reason); }

}  // namespace

void ShopHandler::add_routes(ActionTable& table) {
    for (const char* action : {"npc_talk", "shop_buy", "shop_sell"}) {
        // Only buying and selling are marked as writing, so only they face the router's
        // write-backlog check.
        const bool trade = std::string_view(action) != "npc_talk";
        table.add(action, {ActionTable::Needs::character, FEATURE,
                           [this, action](const Request& r) { handle(action, r.session, *r.player, r.data); },
                           trade ? ActionTable::Writes::yes : ActionTable::Writes::no});
    }
}

void ShopHandler::handle(const std::string& action, const SessionPtr& session, OnlinePlayer& player,
                         const Json& data) {
    // On a null result, _counterpart has already sent the refusal.
    const ServerNpc* npc = _counterpart(session, player, data);
    if (!npc) return;
    if (action == "npc_talk") return _talk(session, *npc);
    _trade(action, session, player, *npc, data);
}

// Checks run in this order: id present, NPC known, player alive, then same map and in reach. The
// first check that fails sends its refusal. When the context has no NPC directory, every id counts
// as unknown.
const ServerNpc* ShopHandler::_counterpart(const SessionPtr& session, const OnlinePlayer& player, const Json& data) {
    const auto npc_id = get_integer(data, "npc_id");
    if (!npc_id) {
        session->send_json(refused("Missing npc_id"));
        return nullptr;
    }
    const ServerNpc* npc = ctx_.npcs ? ctx_.npcs->find(*npc_id) : nullptr;
    if (!npc) {
        session->send_json(refused("There is nobody like that here"));
        return nullptr;
    }
    if (!player.alive()) {
        session->send_json(refused("You have fallen"));
        return nullptr;
    }
    // The player is tested as a square of PLAYER_SIZE on each side at its row position.
    constexpr double BOX = MapGeometry::PLAYER_SIZE;
    if (npc->map_id != player.map_id() || !npc->place.in_reach(player.row.x, player.row.y, BOX, BOX)) {
        session->send_json(refused("You are too far away"));
        return nullptr;
    }
    return npc;
}

void ShopHandler::_talk(const SessionPtr& session, const ServerNpc& npc) {
    session->send_json(Json{{"action", "npc_dialogue"}, {"data", NpcDirectory::dialogue(npc)}});
}

void ShopHandler::_trade(const std::string& action, const SessionPtr& session, OnlinePlayer& player,
                         const ServerNpc& npc, const Json& data) {
    // Missing or negative gold counts as 0 for the trade.
    const long long gold = std::max(0LL, integer_or(player.row.stats, "gold", 0));
    const bool buying = action == "shop_buy";
    // Only the three registered actions reach here, and "npc_talk" has already returned, so
    // anything other than a buy is "shop_sell".
    const Shop::Outcome outcome = buying ? shop_.buy(player.char_id(), gold, npc, data)
                                         : shop_.sell(player.char_id(), gold, npc, data);
    if (outcome.refusal) return session->send_json(refused(*outcome.refusal));
    // The trade's write (bag and gold together) is queued behind every earlier write of the character.
    player.row.stats["gold"] = outcome.gold;
    // The log names the character, the NPC and the gold before and after, not the items.
    print_line(std::string("[Shop] ") + std::to_string(player.char_id()) + (buying ? " bought from " : " sold to ") +
               std::to_string(npc.place.npc_id) + ", gold " + std::to_string(gold) + " -> " +
               std::to_string(outcome.gold));
    session->send_json(Json{{"action", buying ? "shop_bought" : "shop_sold"}, {"data", outcome.data}});
    // The character update follows the trade reply, so the client sees the new gold afterwards.
    session->send_json(PlayLoopRules::character_update(player));
}

}  // namespace vd
