#pragma once
// Finds a member of a JSON object in its text without building a document: the load bots read only
// a few fields (the action, a player's id and x) of each of the hundreds of thousands of lines they
// receive a second. The scanner walks one level of the object, stepping over nested values, strings
// and their escapes, so a key inside a nested object or inside a string never matches.
//
//   auto player = FieldScanner::member(line, "player");       // the raw text of {"id":...}
//   auto x = FieldScanner::number(*player, "x");
#include <optional>
#include <string_view>

namespace vd::bench {

class FieldScanner {
public:
    // The raw text of the value of `key` among the top-level members of `object` (an object's text,
    // spaces allowed); nothing when the key is absent or the text is not an object up to that key.
    static std::optional<std::string_view> member(std::string_view object, std::string_view key);
    // The member as a number, a whole number, or a string without escapes.
    static std::optional<double> number(std::string_view object, std::string_view key);
    static std::optional<long long> integer(std::string_view object, std::string_view key);
    static std::optional<std::string_view> text(std::string_view object, std::string_view key);

private:
    // The end of the value starting at `pos` (after it), or npos when the text breaks off.
    static std::size_t _skip_value(std::string_view s, std::size_t pos);
    // The end of the string whose opening quote is at `pos` (after its closing quote), or npos.
    static std::size_t _skip_string(std::string_view s, std::size_t pos);
    static std::size_t _skip_space(std::string_view s, std::size_t pos);
};

}  // namespace vd::bench
