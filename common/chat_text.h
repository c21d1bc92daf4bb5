#pragma once
// The text of a chat line as both sides accept it: no control characters (C0, DEL, C1), no marks
// that turn the writing direction of what follows (embeddings, overrides, isolates, directional
// marks), valid UTF-8 only, at most 200 characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace vd {

class ChatText {
public:
    static constexpr std::size_t MAX_CHARACTERS = 200;

    // The text without removed characters; invalid UTF-8 bytes become U+FFFD; white space at either
    // end trimmed.
    static std::string clean(std::string_view text);
    // Whether clean() drops the character.
    static bool removed(char32_t c);
    // The first `limit` characters of valid UTF-8 text.
    static std::string first_characters(std::string_view text, std::size_t limit);
};

}  // namespace vd
