/*
 * Builds a ChatMessage from a server message's "data", checking in order: data is an object, kind
 * is a known name, and text is a string no longer than MAX_TEXT_BYTES that is not empty after
 * cleaning. System notices stop there with the speaker "Server". Other kinds also need a non-empty
 * "from", while "from_id" and "to" are optional. Each failure sets problem and returns nothing.
 */
#include "chat/chat_message.h"

#include "common/chat_text.h"
#include "entities/entity_id.h"

namespace vd {

namespace {

// The match is exact; any other name becomes "unknown kind".
std::optional<ChatKind> kind_named(const std::string& name) {
    if (name == "map") return ChatKind::map;
    if (name == "whisper") return ChatKind::whisper;
    if (name == "system") return ChatKind::system;
    return std::nullopt;
}

// A short string field, cleaned and cut; nothing when absent or not a string.
std::optional<std::string> name_field(const Json& data, const char* key) {
    const Json* value = find_field(data, key);
    if (!value || !value->is_string()) return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    // Only the first 256 bytes are cleaned, and the result is then cut to MAX_NAME_CHARACTERS
    // characters.
    return ChatText::first_characters(ChatText::clean(std::string_view(text).substr(0, 256)),
                                      ChatMessage::MAX_NAME_CHARACTERS);
}

}  // namespace

std::optional<ChatMessage> ChatMessage::read(const Json& message, std::string& problem) {
    const Json* data = find_field(message, "data");
    if (!data || !data->is_object()) {
        problem = "no data object";
        return std::nullopt;
    }
    const Json* kind_value = find_field(*data, "kind");
    const std::optional<ChatKind> kind =
        kind_value && kind_value->is_string() ? kind_named(kind_value->get<std::string>()) : std::nullopt;
    if (!kind) {
        problem = "unknown kind";
        return std::nullopt;
    }
    const Json* text_value = find_field(*data, "text");
    // The byte limit is checked before cleaning, so oversized text is rejected outright, not
    // truncated.
    if (!text_value || !text_value->is_string() || text_value->get_ref<const std::string&>().size() > MAX_TEXT_BYTES) {
        problem = "text missing, not a string or too long";
        return std::nullopt;
    }
    ChatMessage chat;
    chat.kind = *kind;
    chat.text = ChatText::first_characters(ChatText::clean(text_value->get_ref<const std::string&>()),
                                           ChatText::MAX_CHARACTERS);
    // Text made only of characters that cleaning removes ends up empty here.
    if (chat.text.empty()) {
        problem = "empty text";
        return std::nullopt;
    }
    // Notices leave from_id null, so Chat never gives them a bubble.
    if (chat.kind == ChatKind::system) {
        chat.from = "Server";
        return chat;
    }
    std::optional<std::string> from = name_field(*data, "from");
    if (!from || from->empty()) {
        problem = "no speaker";
        return std::nullopt;
    }
    chat.from = std::move(*from);
    // A missing or unusable id is stored as a null Json.
    chat.from_id = usable_id(*data, "from_id").value_or(Json());
    chat.to = name_field(*data, "to").value_or("");
    return chat;
}

// printable() applies to the whole line, name included.
std::string ChatMessage::printed() const { return printable("[Chat] " + from + ": " + text); }

}  // namespace vd
