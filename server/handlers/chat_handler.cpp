/*
 * Handles the "chat" request of a character in the world. handle reads the text through ChatRules,
 * applies the player's rate limit, and then sends the request to map speech, a whisper, the who
 * list, help, or a notice. spoken and notice build every outgoing "chat_message", and these reach
 * only sessions that opted in to chat. A whisper to a name not found in this world is handed to
 * the cluster, and deliver_whisper passes one that arrives from another server to the named
 * character here. The log gets ids and counts, and gets the text only when chat debugging is on.
 */
#include "server/handlers/chat_handler.h"

#include "common/print_line.h"

namespace vd {

namespace {
// Whether the character's connection takes "chat_message".
bool hears_chat(const OnlinePlayer& p) { return p.session && p.session->features.has("chat"); }
}  // namespace

Json ChatHandler::spoken(const char* kind, const OnlinePlayer& speaker, const std::string& text,
                         const OnlinePlayer* receiver) {
    Json data = Json::object();
    data["kind"] = kind;
    data["from"] = speaker.row.name;
    data["from_id"] = speaker.char_id();
    // "to" is set only when a receiver is given, which is the case for a whisper within this
    // server.
    if (receiver) data["to"] = receiver->row.name;
    data["text"] = text;
    return Json{{"action", "chat_message"}, {"data", std::move(data)}};
}

Json ChatHandler::notice(const std::string& text) {
    return Json{{"action", "chat_message"}, {"data", {{"kind", "system"}, {"text", text}}}};
}

void ChatHandler::add_routes(ActionTable& table) {
    table.add("chat", {ActionTable::Needs::character, FEATURE, [this](const Request& r) { handle(r.session, *r.player, r.data); }});
}

void ChatHandler::handle(const SessionPtr& session, OnlinePlayer& player, const Json& data) {
    const Json* text = find_field(data, "text");
    if (!text || !text->is_string()) return session->send_json(error_message("Missing text"));
    const ChatRequest request = ChatRules::read(text->get_ref<const std::string&>());
    // An ignored line returns before the rate limit, so it uses none of the player's allowance.
    if (request.kind == ChatRequest::Kind::ignore) return;
    // The limit applies to every counted request, including /who and /help, not only to spoken
    // lines.
    if (!player.chat_limit.allow(ctx_.clock_now())) return session->send_json(notice(ChatRules::TOO_FAST));
    switch (request.kind) {
        case ChatRequest::Kind::say:
            return _say(player, request.text);
        case ChatRequest::Kind::whisper:
            return _whisper(player, request);
        case ChatRequest::Kind::who:
            return _who(player);
        case ChatRequest::Kind::help:
            return session->send_json(notice(ChatRules::HELP));
        // A refused request falls through, and its text goes back to the speaker alone as a system
        // notice.
        case ChatRequest::Kind::refuse:
        case ChatRequest::Kind::ignore:
            break;
    }
    session->send_json(notice(request.text));
}

void ChatHandler::_say(OnlinePlayer& speaker, const std::string& text) {
    MapInstance* m = ctx_.world.map(speaker.map_id());
    if (!m) return;
    // The line is built once and the same shared line is sent to every listener.
    const SharedLine line = make_line(spoken("map", speaker, text));
    int heard = 0;
    for (long long id : m->players()) {
        OnlinePlayer* other = ctx_.world.player(id);
        // The count includes the speaker when its own session hears chat; ids without an online
        // player, or without chat, are skipped.
        if (!other || !hears_chat(*other)) continue;
        other->session->send(line);
        ++heard;
    }
    _log("[Chat] " + std::to_string(speaker.char_id()) + " on map " + std::to_string(speaker.map_id()) + " to " +
             std::to_string(heard) + " players",
         text);
}

void ChatHandler::_whisper(OnlinePlayer& speaker, const ChatRequest& request) {
    OnlinePlayer* receiver = ctx_.world.player_named(request.target);
    // The cluster is asked only when no player here has the name; when it finds no other server
    // holding the target, the speaker gets the unknown-player notice below.
    if (!receiver && _whisper_elsewhere(speaker, request)) return;
    if (!receiver || !hears_chat(*receiver)) {
        speaker.session->send_json(notice(ChatRules::unknown_player(request.target)));
        return;
    }
    const SharedLine line = make_line(spoken("whisper", speaker, request.text, receiver));
    receiver->session->send(line);
    // The speaker gets a copy of its own whisper, except when whispering to itself, which sends
    // the line once.
    if (receiver != &speaker) speaker.session->send(line);
    _log("[Chat] whisper " + std::to_string(speaker.char_id()) + " to " + std::to_string(receiver->char_id()),
         request.text);
}

bool ChatHandler::_whisper_elsewhere(OnlinePlayer& speaker, const ChatRequest& request) {
    // The line names its receiver with the name the cluster reports, which is also what the
    // speaker's own copy shows.
    auto line_to = [&](const std::string& name) {
        Json line = spoken("whisper", speaker, request.text);
        line["data"]["to"] = name;
        return line;
    };
    auto name = ctx_.cluster.whisper_elsewhere(request.target, line_to);
    if (!name) return false;
    speaker.session->send_json(line_to(*name));
    _log("[Chat] whisper " + std::to_string(speaker.char_id()) + " to " + *name + " on another server", request.text);
    return true;
}

void ChatHandler::deliver_whisper(const std::string& name, const Json& line) {
    OnlinePlayer* receiver = ctx_.world.player_named(name);
    // A whisper is dropped without a reply when the name isn't here or its connection doesn't hear
    // chat.
    if (receiver && hears_chat(*receiver)) receiver->session->send_json(line);
}

void ChatHandler::_who(OnlinePlayer& asker) {
    std::vector<std::string> names;
    if (MapInstance* m = ctx_.world.map(asker.map_id()))
        for (long long id : m->players())
            if (const OnlinePlayer* p = ctx_.world.player(id)) names.push_back(p->row.name);
    // The named list covers only the asker's map.
    std::string text = ChatRules::who_text(names);
    // Servers sharing the database are layers of one world: their players count, unnamed.
    if (ctx_.cluster.shared())
        text += ChatRules::elsewhere_text(ctx_.world.player_count() + ctx_.cluster.players_elsewhere(ctx_.clock_now()));
    asker.session->send_json(notice(text));
}

void ChatHandler::_log(const std::string& what, const std::string& text) const {
    // The text of a line is private: only the ids go to the log, unless chat debugging is on.
    print_line(ctx_.options.debug_chat ? what + ": " + text : what);
}

}  // namespace vd
