#pragma once
// The "chat" request of a character in the world: lines for the map, whispers, "/who" and "/help",
// under the chat rules (cleaned text, length cap, rate limit). Only sessions that opted in to chat
// send it or receive "chat_message".
#include "server/core/server_context.h"
#include "server/handlers/action_table.h"
#include "server/world/chat_rules.h"

namespace vd {

class ChatHandler {
public:
    static constexpr const char* FEATURE = "chat";

    explicit ChatHandler(ServerContext& ctx) : ctx_(ctx) {}

    void add_routes(ActionTable& table);
    void handle(const SessionPtr& session, OnlinePlayer& player, const Json& data);

    // {"action": "chat_message", "data": {...}} of a line said on the map or whispered.
    static Json spoken(const char* kind, const OnlinePlayer& speaker, const std::string& text,
                       const OnlinePlayer* receiver = nullptr);
    static Json notice(const std::string& text);
    // A whisper from a player on another server to the character with that name here.
    void deliver_whisper(const std::string& name, const Json& line);

private:
    void _say(OnlinePlayer& speaker, const std::string& text);
    void _whisper(OnlinePlayer& speaker, const ChatRequest& request);
    // Sends the whisper to the server whose world holds the target; false when none does.
    bool _whisper_elsewhere(OnlinePlayer& speaker, const ChatRequest& request);
    void _who(OnlinePlayer& asker);
    void _log(const std::string& what, const std::string& text) const;

    ServerContext& ctx_;
};

}  // namespace vd
