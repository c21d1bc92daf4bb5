/*
 * Answers "use_portal" for connections that opted in to "travel". It finds the player's current
 * map and lets PortalTravel choose a destination from that map's geometry and the maps the world
 * has. It then either moves the player through the world or sends "portal_refused" with the
 * reason.
 */
#include "server/handlers/travel_handler.h"

#include "server/world/portal_travel.h"

namespace vd {

void TravelHandler::add_routes(ActionTable& table) {
    table.add("use_portal", {ActionTable::Needs::character, FEATURE, [this](const Request& r) { handle(r.session, *r.player); }});
}

Json TravelHandler::refused(const std::string& reason) {
    return Json{{"action", "portal_refused"}, {"status", "error"}, {"message", reason}};
}

void TravelHandler::handle(const SessionPtr& session, OnlinePlayer& player) {
    // One timestamp serves both the choice and the map change.
    const double now = ctx_.clock_now();
    MapInstance* here = ctx_.world.map(player.map_id());
    // A player whose map the world does not have gets the same answer as one standing away from
    // any portal.
    if (!here) return session->send_json(refused("No portal in reach"));
    const auto choice = PortalTravel::choose(player, here->geometry(),
                                             [this](long long id) { return ctx_.world.has_map(id); }, now);
    if (const std::string* reason = std::get_if<std::string>(&choice)) return session->send_json(refused(*reason));
    const PortalTravel::Destination& to = std::get<PortalTravel::Destination>(choice);
    session->send_json(ctx_.world.change_map(player, to.map_id, to.x, to.y, now));
}

}  // namespace vd
