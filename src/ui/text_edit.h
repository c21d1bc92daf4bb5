#pragma once
// Editing of the screens' text fields: UTF-8 text counted in characters.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vd {

class TextEdit {
public:
    using Accept = std::function<bool(char32_t)>;

    // Number of characters (code points) of UTF-8 text.
    static std::size_t length(std::string_view text);
    // Appends each character of `input` that `accept` allows while `text` is shorter than `limit`
    // characters; returns whether anything was added.
    static bool append(std::string& text, std::string_view input, std::size_t limit, const Accept& accept);
    // Removes the last character; nothing happens to empty text.
    static void remove_last(std::string& text);
    // The text without white space at either end.
    static std::string trim(std::string_view text);
    // One "*" per character.
    static std::string hidden(std::string_view text);

    // A character that can be typed into a field: not a control character.
    static bool printable(char32_t c);
    // A letter or a digit of any script.
    static bool letter_or_digit(char32_t c);
};

}  // namespace vd
