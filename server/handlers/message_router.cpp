#include "server/handlers/message_router.h"

#include "common/peer_text.h"
#include "common/print_line.h"

namespace vd {

namespace {
// An action name echoed in a refusal: printable ASCII, at most 40 characters.
std::string echo(const std::string& action) {
    std::string out;
    for (char c : action.substr(0, 40)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    return out;
}
}  // namespace

MessageRouter::MessageRouter(ServerContext& ctx, std::set<std::string> hair_styles)
    : ctx_(ctx), accounts_(ctx), characters_(ctx, std::move(hair_styles)), play_(ctx), inventory_(ctx), items_(ctx),
      chat_(ctx), travel_(ctx), shop_(ctx) {
    accounts_.add_routes(table_);
    characters_.add_routes(table_);
    play_.add_routes(table_);
    inventory_.add_routes(table_);
    items_.add_routes(table_);
    chat_.add_routes(table_);
    travel_.add_routes(table_);
    shop_.add_routes(table_);
    // The additions a client takes; no reply.
    table_.add("client_features", {ActionTable::Needs::account, nullptr, [this](const Request& r) { _opt_in(r.session, r.message); }});
    ctx_.cluster.on_leave_asked = [this](long long char_id) { accounts_.give_up_character(char_id); };
    ctx_.cluster.on_whisper = [this](const std::string& name, const Json& line) { chat_.deliver_whisper(name, line); };
}

void MessageRouter::handle_line(const SessionPtr& session, const std::string& line) {
    // Nesting is bounded while parsing: a deep value is never built, copied or destroyed.
    Json message;
    try {
        message = parse_nested_at_most(line, MAX_MESSAGE_NESTING);
    } catch (const std::exception&) {
        return session->send_json(error_message("Malformed JSON"));
    }
    if (!message.is_object()) return session->send_json(error_message("A message must be a JSON object"));
    auto action = get_string(message, "action");
    if (!action || action->empty()) return session->send_json(error_message("Missing action"));
    const Json* data = find_field(message, "data");
    if (data && !data->is_object() && !data->is_null())
        return session->send_json(error_message("\"data\" must be an object"));
    static const Json no_data = Json::object();
    try {
        _dispatch(session, *action, message, data && data->is_object() ? *data : no_data);
    } catch (const std::exception& e) {
        // The reason names the failing operation only; request contents are never printed.
        print_line(std::string("[Server] Request ") + echo(*action) + " failed: " + e.what());
        session->send_json(error_message("Server error"));
    }
}

void MessageRouter::handle_closed(const SessionPtr& session) {
    if (session->char_id) ctx_.world.leave(*session->char_id);
    session->char_id.reset();
    if (session->account_id) {
        auto it = ctx_.account_sessions.find(*session->account_id);
        if (it != ctx_.account_sessions.end() && it->second == session) ctx_.account_sessions.erase(it);
    }
}

void MessageRouter::_dispatch(const SessionPtr& session, const std::string& action, const Json& message,
                              const Json& data) {
    using Needs = ActionTable::Needs;
    const ActionTable::Route* route = table_.find(action);
    if (route && route->needs == Needs::nothing) return route->handler(Request{session, message, data});
    if (!session->account_id) return session->send_json(error_message("Not logged in"));
    // An addition's request is known only to a connection that opted in to that addition.
    if (!route || (route->feature && !session->features.has(route->feature)))
        return session->send_json(error_message("Unknown action: " + echo(action)));
    if (route->needs == Needs::account) return route->handler(Request{session, message, data});

    OnlinePlayer* player = session->char_id ? ctx_.world.player(*session->char_id) : nullptr;
    if (!player) return session->send_json(error_message("No character in the world"));
    // A request that names a character may name only the one this connection plays.
    if (const Json* named = find_field(data, "char_id"); named && !named->is_null()) {
        auto id = get_integer(data, "char_id");
        if (!id || *id != player->char_id()) return session->send_json(error_message("Not your character"));
    }
    // The database is far behind: what would queue more waits until it catches up.
    if (route->writes && ctx_.writer.pending() >= static_cast<std::size_t>(ctx_.options.write_backlog)) {
        limits_.note("write_backlog", "[Server] Requests that write refused: over " +
                                          std::to_string(ctx_.options.write_backlog) + " writes of play queued");
        return session->send_json(error_message("The server is busy; try again"));
    }
    route->handler(Request{session, message, data, player});
}

void MessageRouter::_opt_in(const SessionPtr& session, const Json& message) {
    if (!session->features.accept(message)) return;  // once per entry
    if (OnlinePlayer* player = session->char_id ? ctx_.world.player(*session->char_id) : nullptr)
        ctx_.world.rules().on_opt_in(*player);
}

}  // namespace vd
