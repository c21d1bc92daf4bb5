#pragma once
// Character requests of a logged-in account: name check, creation, deletion and entry into the world.
#include "server/core/server_context.h"
#include "server/handlers/action_table.h"

#include <memory>
#include <set>
#include <string>

namespace vd {

class CharacterHandler {
public:
    static constexpr int MAX_CHARACTERS = 6;  // the selection screen shows six slots

    // `hair_styles`: the installed hair style folders; empty when unknown (then any safe name goes).
    CharacterHandler(ServerContext& ctx, std::set<std::string> hair_styles)
        : ctx_(ctx), hair_styles_(std::move(hair_styles)) {}

    void add_routes(ActionTable& table);
    void handle_check_name(const SessionPtr& session, const Json& data);
    void handle_create_character(const SessionPtr& session, const Json& data);
    void handle_delete_character(const SessionPtr& session, const Json& data);
    void handle_select_character(const SessionPtr& session, const Json& data);

    // The stats of a new character: tuned for the generated map at 60 frames per second.
    static Json starting_stats();

    // How long an entry waits for another server to give the character up: a live server gives it
    // at once, a dead one's lease runs out within LeaseStore::LEASE_SECONDS.
    static constexpr double ENTRY_WAIT_SECONDS = LeaseStore::LEASE_SECONDS + 5.0;
    static constexpr double ENTRY_RETRY_SECONDS = 0.1;

private:
    // The character named by data "char_id" when it belongs to the session's account.
    std::optional<CharacterRow> _own_character(const SessionPtr& session, const Json& data);
    // Enters the character once this server holds its lease; `ticket` is the session's entry
    // request this attempt belongs to (a later request cancels it).
    void _enter(const SessionPtr& session, long long char_id, std::uint64_t ticket, double give_up, bool asked);

    ServerContext& ctx_;
    std::set<std::string> hair_styles_;
    // Characters whose deletion is queued and not yet written: gone for every request meanwhile.
    // Shared with the writer's answer, which may come after this object is gone.
    std::shared_ptr<std::set<long long>> deleting_ = std::make_shared<std::set<long long>>();
};

}  // namespace vd
