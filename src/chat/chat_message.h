#pragma once
// One "chat_message" from the server, read with every value bounded: a hostile server can make a
// line unreadable (it is skipped with a printed line), never larger than a chat line.
#include "common/json_util.h"

#include <optional>
#include <string>

namespace vd {

enum class ChatKind { map, whisper, system };

struct ChatMessage {
    static constexpr std::size_t MAX_NAME_CHARACTERS = 24;
    // Text longer than this many bytes is not read at all.
    static constexpr std::size_t MAX_TEXT_BYTES = 4096;

    ChatKind kind = ChatKind::system;
    std::string from;   // the speaker's name; "Server" for notices
    Json from_id;       // the speaker's character id; null when absent (notices)
    std::string to;     // a whisper's receiver; may be empty
    std::string text;   // cleaned, at most 200 characters

    // The message's "data"; nothing, with the reason in `problem`, when it cannot be shown.
    static std::optional<ChatMessage> read(const Json& message, std::string& problem);
    // "[Chat] {from}: {text}"
    std::string printed() const;
};

}  // namespace vd
