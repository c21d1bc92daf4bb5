/*
 * Turns one received chat line into a ChatRequest and builds the notices sent back. read bounds
 * the raw bytes, cleans the text and counts its characters, then hands any line starting with '/'
 * to command, which splits words off with split_word; any other line becomes a line for the map.
 */
#include "server/world/chat_rules.h"

#include "common/chat_text.h"
#include "common/utf8.h"

#include <algorithm>
#include <cctype>

namespace vd {

namespace {

ChatRequest refusal(std::string notice) { return ChatRequest{ChatRequest::Kind::refuse, std::move(notice), {}}; }

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The first word of `text` and what follows it, without the spaces between.
std::pair<std::string_view, std::string_view> split_word(std::string_view text) {
    // Stops at the first space, or at the end when there is none, and skips the rest's leading
    // spaces: "/w  Ann hi" gives "/w" and "Ann hi", while "/who" gives "/who" and an empty rest.
    const std::size_t end = std::min(text.find(' '), text.size());
    std::string_view rest = text.substr(end);
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    return {text.substr(0, end), rest};
}

ChatRequest command(std::string_view line) {
    const auto [word, rest] = split_word(line);
    // Only the command word is lowered, so "/W" matches "/w"; the whisper target and its text keep
    // the case as typed.
    const std::string name = lower_ascii(word);
    if (name == "/w") {
        const auto [target, text] = split_word(rest);
        if (target.empty() || text.empty()) return refusal(ChatRules::WHISPER_USAGE);
        return ChatRequest{ChatRequest::Kind::whisper, std::string(text), std::string(target)};
    }
    if (name == "/who") return ChatRequest{ChatRequest::Kind::who, {}, {}};
    if (name == "/help") return ChatRequest{ChatRequest::Kind::help, {}, {}};
    return refusal(ChatRules::unknown_command(word));
}

}  // namespace

ChatRequest ChatRules::read(std::string_view raw) {
    // Checked before cleaning, so an oversized line costs no cleaning work; the later limit counts
    // UTF-8 characters, not bytes.
    if (raw.size() > MAX_RAW_BYTES) return refusal(TOO_LONG);
    std::string line = ChatText::clean(raw);
    // A line that cleans to nothing becomes an ignore request with no notice.
    if (line.empty()) return ChatRequest{};
    if (Utf8::length(line) > ChatText::MAX_CHARACTERS) return refusal(TOO_LONG);
    if (line.front() == '/') return command(line);
    return ChatRequest{ChatRequest::Kind::say, std::move(line), {}};
}

std::string ChatRules::who_text(const std::vector<std::string>& names) {
    std::string text = "Players here (" + std::to_string(names.size()) + "):";
    const std::size_t shown = std::min(names.size(), WHO_NAMES);
    // The first name follows a space and the others a comma; 42 names show 40 and end with " and 2
    // more".
    for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : " ") + names[i];
    if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

std::string ChatRules::elsewhere_text(std::size_t in_world) { return "; in the world: " + std::to_string(in_world); }

std::string ChatRules::unknown_player(std::string_view name) {
    return "No player named " + ChatText::first_characters(name, 20) + " is online.";
}

std::string ChatRules::unknown_command(std::string_view command) {
    return "Unknown command " + ChatText::first_characters(command, 20) + ". Type /help for the commands.";
}

}  // namespace vd
