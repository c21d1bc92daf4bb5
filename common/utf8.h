#pragma once
// UTF-8 decoding and encoding, strict: overlong forms, surrogates and values past U+10FFFF are invalid.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

class Utf8 {
public:
    static constexpr char32_t REPLACEMENT = 0xFFFD;

    // Decodes the code point at `pos` and moves `pos` past it; nothing (and `pos` unchanged) for an
    // invalid sequence.
    static std::optional<char32_t> next(std::string_view text, std::size_t& pos);
    // Like next(), but an invalid byte is read as U+FFFD and skipped alone.
    static char32_t next_or_replacement(std::string_view text, std::size_t& pos);
    static void append(std::string& out, char32_t c);
    // Number of code points; each invalid byte counts as one.
    static std::size_t length(std::string_view text);
};

}  // namespace vd
