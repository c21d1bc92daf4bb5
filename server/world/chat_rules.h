#pragma once
// What a received chat line asks for: a line for the map, a whisper, one of the commands, or a
// refusal with the notice the speaker gets. The text is cleaned first (see ChatText).
#include <string>
#include <string_view>
#include <vector>

namespace vd {

struct ChatRequest {
    enum class Kind { ignore, refuse, say, whisper, who, help };
    Kind kind = Kind::ignore;
    std::string text;    // say, whisper: the line; refuse: the notice
    std::string target;  // whisper: the character's name as typed
};

class ChatRules {
public:
    // A line longer than this many bytes is refused before it is even cleaned.
    static constexpr std::size_t MAX_RAW_BYTES = 4096;
    // At most this many names in the answer to "/who".
    static constexpr std::size_t WHO_NAMES = 40;

    static constexpr const char* TOO_LONG = "Your message is too long (at most 200 characters).";
    static constexpr const char* TOO_FAST = "You are sending messages too fast. Wait a moment.";
    static constexpr const char* WHISPER_USAGE = "Usage: /w NAME text";
    static constexpr const char* HELP =
        "Commands: /w NAME text (whisper to a player), /who (players on this map), /help (this list).";

    static ChatRequest read(std::string_view raw);

    // "/who": "Players here (3): Ann, Bob, Cid", at most WHO_NAMES names and then "and N more".
    static std::string who_text(const std::vector<std::string>& names);
    // What "/who" adds when several servers share the world: "; in the world: 12".
    static std::string elsewhere_text(std::size_t in_world);
    static std::string unknown_player(std::string_view name);
    static std::string unknown_command(std::string_view command);
};

}  // namespace vd
