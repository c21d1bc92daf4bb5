/*
 * Reads single members out of a line of JSON text by walking its top-level object: member steps
 * over each key and value with the skip helpers and returns the raw slice of the first matching
 * value, which number, integer and text then convert; the returned views point into the caller's
 * text.
 */
#include "field_scanner.h"

#include <charconv>
#include <cmath>

namespace vd::bench {

namespace {
constexpr std::size_t NPOS = std::string_view::npos;
constexpr int MAX_DEPTH = 64;  // deeper values are not stepped over: the line is not one the bots read
}  // namespace

std::size_t FieldScanner::_skip_space(std::string_view s, std::size_t pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r')) ++pos;
    return pos;
}

std::size_t FieldScanner::_skip_string(std::string_view s, std::size_t pos) {
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        // A backslash steps over the character after it, so an escaped quote never ends the
        // string.
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return NPOS;
}

std::size_t FieldScanner::_skip_value(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return NPOS;
    if (s[pos] == '"') return _skip_string(s, pos);
    if (s[pos] != '{' && s[pos] != '[') {
        // A number, true, false or null: up to the next delimiter.
        std::size_t i = pos;
        // Any run of other characters counts as one value, unchecked; an empty run (a delimiter
        // where a value should be) breaks off.
        while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ' && s[i] != '\n' &&
               s[i] != '\r' && s[i] != '\t')
            ++i;
        return i == pos ? NPOS : i;
    }
    int depth = 0;
    for (std::size_t i = pos; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            i = _skip_string(s, i);
            if (i == NPOS) return NPOS;
            // Back one so that the loop's increment lands just after the closing quote; brackets
            // inside strings are never counted.
            --i;
        } else if (c == '{' || c == '[') {
            if (++depth > MAX_DEPTH) return NPOS;
        } else if (c == '}' || c == ']') {
            // Depth returns to zero only at the bracket closing the value that began at pos, so
            // for [1,[2]] the end is just after the last bracket.
            if (--depth == 0) return i + 1;
        }
    }
    return NPOS;
}

std::optional<std::string_view> FieldScanner::member(std::string_view object, std::string_view key) {
    std::size_t i = _skip_space(object, 0);
    if (i >= object.size() || object[i] != '{') return std::nullopt;
    i = _skip_space(object, i + 1);
    while (i < object.size() && object[i] == '"') {
        const std::size_t key_end = _skip_string(object, i);
        if (key_end == NPOS) return std::nullopt;
        // The key's raw text between its quotes, not unescaped, so a key written with escapes
        // never matches.
        const std::string_view name = object.substr(i + 1, key_end - i - 2);
        i = _skip_space(object, key_end);
        if (i >= object.size() || object[i] != ':') return std::nullopt;
        const std::size_t value = _skip_space(object, i + 1);
        const std::size_t value_end = _skip_value(object, value);
        if (value_end == NPOS) return std::nullopt;
        // When a key repeats, the first one wins.
        if (name == key) return object.substr(value, value_end - value);
        i = _skip_space(object, value_end);
        // A closing brace here means the key was not among the members.
        if (i >= object.size() || object[i] != ',') return std::nullopt;
        i = _skip_space(object, i + 1);
    }
    return std::nullopt;
}

std::optional<double> FieldScanner::number(std::string_view object, std::string_view key) {
    const auto raw = member(object, key);
    if (!raw || raw->empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(raw->data(), raw->data() + raw->size(), v);
    // from_chars also reads inf and nan, which the finiteness test turns away; the whole slice
    // must be consumed, so a quoted "1" or 12px gives nothing.
    if (ec != std::errc() || end != raw->data() + raw->size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> FieldScanner::integer(std::string_view object, std::string_view key) {
    const auto raw = member(object, key);
    if (!raw || raw->empty()) return std::nullopt;
    long long v = 0;
    const auto [end, ec] = std::from_chars(raw->data(), raw->data() + raw->size(), v);
    if (ec != std::errc() || end != raw->data() + raw->size()) return std::nullopt;
    return v;
}

std::optional<std::string_view> FieldScanner::text(std::string_view object, std::string_view key) {
    const auto raw = member(object, key);
    if (!raw || raw->size() < 2 || raw->front() != '"') return std::nullopt;
    const std::string_view inner = raw->substr(1, raw->size() - 2);
    // Any escape makes the raw inner text differ from the string's value, so such strings give
    // nothing.
    if (inner.find('\\') != std::string_view::npos) return std::nullopt;
    return inner;
}

}  // namespace vd::bench
