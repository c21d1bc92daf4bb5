#include "server/handlers/play_handler.h"

namespace vd {

void PlayHandler::add_routes(ActionTable& table) {
    using Needs = ActionTable::Needs;
    table.add("update_state", {Needs::character, nullptr, [this](const Request& r) {
                                   if (auto error = ctx_.world.update_state(*r.player, r.data, ctx_.clock_now()))
                                       r.session->send_json(error_message(*error));
                               }});
    table.add("attack", {Needs::character, nullptr, [this](const Request& r) {
                             if (auto error = ctx_.world.attack(*r.player, r.data, ctx_.clock_now()))
                                 r.session->send_json(error_message(*error));
                         }});
    table.add("request_map_state", {Needs::character, nullptr, [this](const Request& r) {
                                        if (Json moved = ctx_.world.settle_entry(*r.player, ctx_.clock_now());
                                            !moved.is_null())
                                            r.session->send_json(moved);
                                        r.session->send_json(ctx_.world.map_snapshot(*r.player));
                                        // Play starts here on the client: what opting in sent may have
                                        // come before it could show it.
                                        ctx_.world.rules().on_opt_in(*r.player);
                                    }});
    // Loot goes straight into the bag when an enemy falls: there is never anything to pick up.
    table.add("loot", {Needs::character, nullptr,
                       [](const Request& r) { r.session->send_json(error_message("Nothing to loot here")); }});
}

}  // namespace vd
