/*
 * Filters chat text one code point at a time: clean() decodes with Utf8::next_or_replacement,
 * keeps what removed() allows, then trims, and first_characters() cuts after a count of decoded
 * characters.
 */
#include "common/chat_text.h"

#include "common/utf8.h"

namespace vd {

bool ChatText::removed(char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return true;  // control characters
    if (c == 0x061C || c == 0x200E || c == 0x200F) return true;          // directional marks
    if (c >= 0x202A && c <= 0x202E) return true;                         // embeddings and overrides
    if (c >= 0x2066 && c <= 0x2069) return true;                         // isolates
    return false;
}

std::string ChatText::clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = Utf8::next_or_replacement(text, pos);
        if (!removed(c)) Utf8::append(out, c);
    }
    // Only ' ' needs trimming, since tab and newline are below 0x20 and already dropped; text of
    // nothing but spaces returns empty.
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string ChatText::first_characters(std::string_view text, std::size_t limit) {
    std::size_t pos = 0;
    // The decoder advances pos past each character, so the cut always falls on a character
    // boundary.
    for (std::size_t n = 0; n < limit && pos < text.size(); ++n) Utf8::next_or_replacement(text, pos);
    return std::string(text.substr(0, pos));
}

}  // namespace vd
