#pragma once
// "login" and "signup": the two requests a connection may make before it is logged in.
#include "server/core/server_context.h"
#include "server/handlers/action_table.h"

namespace vd {

class AccountHandler {
public:
    explicit AccountHandler(ServerContext& ctx) : ctx_(ctx) {}

    void add_routes(ActionTable& table);

    void handle_login(const SessionPtr& session, const Json& data);
    void handle_signup(const SessionPtr& session, const Json& data);

    // The "character_list" of an account: its characters and its id.
    Json character_list(long long account_id, const std::string& username);
    // The character's player entered it on another server: it leaves the world here (saved, its
    // lease given back) and its connection is closed, as a second login does.
    void give_up_character(long long char_id);

private:
    void _finish_login(const SessionPtr& session, const std::string& username, std::optional<AccountRow> account,
                       bool password_ok);
    void _finish_signup(const SessionPtr& session, NewAccount account);
    void _take_over(long long account_id, const SessionPtr& session);

    ServerContext& ctx_;
};

}  // namespace vd
