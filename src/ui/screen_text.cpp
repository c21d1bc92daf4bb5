#include "ui/screen_text.h"

#include <vector>

namespace vd {
namespace {

std::size_t byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The length of the valid UTF-8 sequence starting at text[i], 0 when there is none.
std::size_t sequence_length(std::string_view text, std::size_t i) {
    const std::size_t c = byte_at(text, i);
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k)
        if ((byte_at(text, i + k) & 0xC0) != 0x80) return 0;
    if (len == 1) return 1;
    const std::size_t c1 = byte_at(text, i + 1);
    // Overlong forms, surrogates and code points past U+10FFFF are not text.
    if (len == 2 && c < 0xC2) return 0;
    if (len == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))) return 0;
    if (len == 4 && ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90))) return 0;
    return len;
}

// C0 and C1 controls, DEL, and the bidirectional embeddings, overrides and isolates.
bool is_control(std::string_view ch) {
    const std::size_t c = byte_at(ch, 0);
    if (ch.size() == 1) return c < 0x20 || c == 0x7F;
    if (ch.size() == 2) return c == 0xC2 && byte_at(ch, 1) < 0xA0;
    if (ch.size() == 3 && c == 0xE2) {
        const std::size_t c1 = byte_at(ch, 1), c2 = byte_at(ch, 2);
        return (c1 == 0x80 && c2 >= 0xAA && c2 <= 0xAE) || (c1 == 0x81 && c2 >= 0xA6 && c2 <= 0xA9);
    }
    return false;
}

}  // namespace

std::string ScreenText::from_server(std::string_view text, std::size_t limit) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = sequence_length(text, i);
        if (len == 0) {
            chars.emplace_back("\xEF\xBF\xBD");
            ++i;
            continue;
        }
        const std::string_view ch = text.substr(i, len);
        chars.emplace_back(is_control(ch) ? std::string("?") : std::string(ch));
        i += len;
        // Past the limit only the fact that there is more matters.
        if (chars.size() > limit) break;
    }
    const bool cut = chars.size() > limit;
    if (cut) chars.resize(limit > 0 ? limit - 1 : 0);
    std::string out;
    for (const std::string& ch : chars) out += ch;
    if (cut) out += ELLIPSIS;
    return out;
}

std::string ScreenText::unreachable(const std::string& host, int port) {
    return "Cannot reach the server at " + from_server(host, 64) + ":" + std::to_string(port) +
           ". Check that the server is running and that SERVER_IP and SERVER_PORT in client/data/config are right.";
}

}  // namespace vd
