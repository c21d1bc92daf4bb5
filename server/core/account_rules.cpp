/*
 * Validates signup forms, character names and client-sent folder names, returning a refusal reason
 * or nothing when the input is accepted. check_signup tests the fields in a fixed order and
 * returns the first rule that fails, so a form with several problems reports only the earliest.
 * Character names are decoded from UTF-8 one code point at a time and limited by code-point count,
 * not bytes. trim is separate, and the header expects the form's text fields to be trimmed before
 * they are checked.
 */
#include "server/core/account_rules.h"

#include "common/utf8.h"

#include <algorithm>
#include <cstdint>

namespace vd {

namespace {

bool is_username_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Control means bytes below 0x20 and DEL; every byte of a multi-byte UTF-8 sequence is 0x80 or
// more and passes.
bool has_control(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Letters and digits: ASCII, Latin-1 and Latin Extended letters, Greek, Cyrillic, Armenian, Hebrew,
// Arabic letters, the CJK ideographs, kana and Hangul syllables.
bool is_letter_or_digit(std::uint32_t cp) {
    // In ASCII only digits and letters pass; underscore and punctuation fail.
    if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    if (cp == 0xD7 || cp == 0xF7) return false;  // multiplication and division signs
    return (cp >= 0xC0 && cp <= 0x24F) || (cp >= 0x386 && cp <= 0x3FF && cp != 0x387) ||
           (cp >= 0x400 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x52F) || (cp >= 0x531 && cp <= 0x556) ||
           (cp >= 0x561 && cp <= 0x587) || (cp >= 0x5D0 && cp <= 0x5EA) || (cp >= 0x620 && cp <= 0x64A) ||
           (cp >= 0x660 && cp <= 0x669) || (cp >= 0x3041 && cp <= 0x3096) || (cp >= 0x30A1 && cp <= 0x30FA) ||
           (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7A3);
}

bool email_shape(std::string_view e) {
    // One or more non-"@", "@", one or more non-"@", ".", one non-"@"; the rest is not examined.
    const auto at = e.find('@');
    // A missing "@" or one in first place refuses, so "@x.y" fails.
    if (at == std::string_view::npos || at == 0) return false;
    const auto rest = e.substr(at + 1);
    const auto next_at = std::min(rest.find('@'), rest.size());
    for (std::size_t d = 1; d + 1 < next_at; ++d)
        if (rest[d] == '.') return true;
    return false;
}

}  // namespace

std::string trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    // Empty or all-blank text gives an empty string.
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

std::optional<std::string> check_signup(const SignupForm& f) {
    if (f.first_name.empty() || f.last_name.empty()) return "First/Last name cannot be empty";
    if (f.first_name.size() > MAX_NAME_FIELD || f.last_name.size() > MAX_NAME_FIELD ||
        has_control(f.first_name) || has_control(f.last_name))
        return "First/Last name is too long or holds invalid characters";
    if (f.username.size() < 6) return "Username must be at least 6 characters";
    if (f.username.size() > 12) return "Username must be 3-12 chars, letters/numbers/_ only";
    for (char c : f.username)
        if (!is_username_char(c)) return "Username must be 3-12 chars, letters/numbers/_ only";
    if (f.email.empty() || f.email.size() > MAX_EMAIL || has_control(f.email) || !email_shape(f.email))
        return "Invalid email";
    if (f.password.size() < 6) return "Password must be at least 6 characters";
    if (f.password.size() > MAX_PASSWORD) return "Password is too long";
    if (f.password != f.confirm_password) return "Passwords do not match";
    return std::nullopt;
}

std::optional<std::string> check_character_name(std::string_view name) {
    std::size_t pos = 0;
    int count = 0;
    while (pos < name.size()) {
        auto cp = Utf8::next(name, pos);
        // Counting stops at the first undecodable sequence or non-letter; "Ålan" is 5 bytes but
        // counts as 4.
        if (!cp || !is_letter_or_digit(*cp)) return "Name may hold only letters and digits";
        ++count;
    }
    if (count < 3 || count > 12) return "Name must be 3 to 12 letters or digits";
    return std::nullopt;
}

bool is_safe_folder_name(std::string_view name) {
    // The 64 limit is in bytes, and any ".." inside the name is refused as well as the bare one,
    // so "a..b" fails.
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

}  // namespace vd

