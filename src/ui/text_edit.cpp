/*
 * Implements TextEdit's UTF-8 helpers. A small decoder walks the text one code point at a time, so
 * length, append and hidden count characters rather than bytes. remove_last steps back over
 * continuation bytes. letter_or_digit handles ASCII itself and asks a wide-character ctype facet,
 * from the first UTF-8 locale that can be built, about anything else.
 */
#include "ui/text_edit.h"

#include <cwctype>
#include <locale>
#include <optional>

namespace vd {
namespace {

// A continuation byte has the pattern 10xxxxxx; the mask keeps the top two bits.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the character at `i` and moves `i` past it; malformed bytes count as one character each.
char32_t next_char(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the count of continuation bytes: 0xC3 is at least 0xC0 but below 0xE0,
    // so extra is 1 and cp starts as 0x03.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    std::size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        // A short or broken sequence moves past the lead byte only and yields U+FFFD, so the bytes
        // after it are decoded on their own.
        if (j >= s.size() || !continuation(static_cast<unsigned char>(s[j]))) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    i = j;
    return cp;
}

// Built once, on first use. A locale name the system lacks throws and is skipped; with none found,
// the facet is null.
const std::ctype<wchar_t>* unicode_ctype() {
    static const std::optional<std::locale> loc = []() -> std::optional<std::locale> {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            try {
                return std::locale(name);
            } catch (const std::exception&) {
            }
        }
        return std::nullopt;
    }();
    return loc ? &std::use_facet<std::ctype<wchar_t>>(*loc) : nullptr;
}

}  // namespace

std::size_t TextEdit::length(std::string_view text) {
    std::size_t n = 0;
    // The loop has no body because next_char advances i.
    for (std::size_t i = 0; i < text.size(); ++n) next_char(text, i);
    return n;
}

bool TextEdit::append(std::string& text, std::string_view input, std::size_t limit, const Accept& accept) {
    bool added = false;
    std::size_t count = length(text);
    for (std::size_t i = 0; i < input.size();) {
        const std::size_t start = i;
        const char32_t c = next_char(input, i);
        // The limit is checked after decoding, so i has already moved on. Rejected characters are
        // not counted.
        if (count >= limit) break;
        if (accept && !accept(c)) continue;
        // The input's own bytes are copied, not a re-encoding of c.
        text.append(input.substr(start, i - start));
        ++count;
        added = true;
    }
    return added;
}

void TextEdit::remove_last(std::string& text) {
    if (text.empty()) return;
    // For "é" (two bytes), end steps back from 1 to the lead byte at 0, and both bytes are erased.
    std::size_t end = text.size() - 1;
    while (end > 0 && continuation(static_cast<unsigned char>(text[end]))) --end;
    text.erase(end);
}

std::string TextEdit::trim(std::string_view text) {
    const char* ws = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(ws);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(ws);
    return std::string(text.substr(first, last - first + 1));
}

std::string TextEdit::hidden(std::string_view text) { return std::string(length(text), '*'); }

// Excludes C0 controls, DEL and the C1 range 0x80..0x9F.
bool TextEdit::printable(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

bool TextEdit::letter_or_digit(char32_t c) {
    // ASCII never needs the locale; without one, every other character is false.
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (const auto* facet = unicode_ctype())
        return facet->is(std::ctype_base::alnum, static_cast<wchar_t>(c));
    return false;
}

}  // namespace vd
