/*
 * Recursive-descent reader for a narrow form of JSON; it returns false on anything outside that
 * form. read points the shared cursor p_ over the text and calls _value, which picks _object,
 * _array, _string, _word or _number by the first character. Each of these advances p_ and never
 * reads past end_. Objects and arrays gather their children in a scratch list for their depth, in
 * members_ or items_, then move them into the result in one step.
 */
#include "network/fast_json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace vd {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool FastJsonReader::read(std::string_view text, Json& out) {
    p_ = text.data();
    end_ = text.data() + text.size();
    // Every level exists before reading starts: a list in use is never moved by a deeper one.
    if (members_.empty()) {
        // Sizing happens only on the first read, with one slot for each depth from 0 to MAX_DEPTH;
        // later reads reuse the lists and their capacity.
        members_.resize(MAX_DEPTH + 1);
        items_.resize(MAX_DEPTH + 1);
    }
    _skip_blank();
    if (!_value(out, 0)) return false;
    _skip_blank();
    // Non-blank text after the value makes the whole read fail.
    return p_ == end_;
}

void FastJsonReader::_skip_blank() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
}

bool FastJsonReader::_value(Json& out, int depth) {
    if (p_ >= end_) return false;
    switch (*p_) {
    case '{':
        // Depth counts containers: a top-level object is depth 1, so 64 nested levels read and a
        // 65th fails.
        return _object(out, depth + 1);
    case '[':
        return _array(out, depth + 1);
    case '"': {
        std::string text;
        if (!_string(text)) return false;
        out = std::move(text);
        return true;
    }
    case 't':
        if (!_word("true")) return false;
        out = true;
        return true;
    case 'f':
        if (!_word("false")) return false;
        out = false;
        return true;
    case 'n':
        if (!_word("null")) return false;
        out = nullptr;
        return true;
    default:
        // Any other character falls to _number, which rejects whatever is not a number.
        return _number(out);
    }
}

bool FastJsonReader::_object(Json& out, int depth) {
    if (depth > MAX_DEPTH) return false;
    ++p_;  // '{'
    // Children sit one level deeper and use other slots, so this list is never disturbed while it
    // grows.
    std::vector<Member>& read = members_[static_cast<std::size_t>(depth)];
    read.clear();
    _skip_blank();
    if (p_ < end_ && *p_ == '}') {
        ++p_;
        out = Json::object();
        return true;
    }
    for (;;) {
        _skip_blank();
        // A key must be a string; this also rejects a trailing comma such as {"a":1,}.
        if (p_ >= end_ || *p_ != '"') return false;
        read.emplace_back();
        if (!_string(read.back().first)) return false;
        _skip_blank();
        if (p_ >= end_ || *p_ != ':') return false;
        ++p_;
        _skip_blank();
        // The value gets this depth; _value adds one only if the value is a container.
        if (!_value(read.back().second, depth)) return false;
        _skip_blank();
        if (p_ >= end_) return false;
        if (*p_ == ',') {
            ++p_;
            continue;
        }
        if (*p_ != '}') return false;
        ++p_;
        break;
    }
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    members.reserve(read.size());
    for (Member& m : read) {
        // A repeated key keeps its first place and takes the last value, like the full parser.
        auto [it, inserted] = members.emplace(std::move(m.first), Json());
        it->second = std::move(m.second);
        (void)inserted;
    }
    // Moved-from members are cleared, so the slot is empty for the next object at this depth.
    read.clear();
    return true;
}

bool FastJsonReader::_array(Json& out, int depth) {
    if (depth > MAX_DEPTH) return false;
    ++p_;  // '['
    std::vector<Json>& read = items_[static_cast<std::size_t>(depth)];
    read.clear();
    _skip_blank();
    if (p_ < end_ && *p_ == ']') {
        ++p_;
        out = Json::array();
        return true;
    }
    for (;;) {
        _skip_blank();
        // A trailing comma as in [1,] fails: _value sees ']' and _number rejects it.
        read.emplace_back();
        if (!_value(read.back(), depth)) return false;
        _skip_blank();
        if (p_ >= end_) return false;
        if (*p_ == ',') {
            ++p_;
            continue;
        }
        if (*p_ != ']') return false;
        ++p_;
        break;
    }
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    items.reserve(read.size());
    for (Json& item : read) items.push_back(std::move(item));
    read.clear();
    return true;
}

bool FastJsonReader::_string(std::string& out) {
    ++p_;  // '"'
    // run marks the start of the stretch without escapes, which is appended in one piece.
    const char* run = p_;
    for (;;) {
        if (p_ >= end_) return false;
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            out.append(run, p_);
            ++p_;
            return true;
        }
        if (c < 0x20 || c >= 0x80) return false;  // control characters are errors; UTF-8 is checked by the full parser
        if (c != '\\') {
            ++p_;
            continue;
        }
        out.append(run, p_);
        if (++p_ >= end_) return false;
        switch (*p_) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        default: return false;  // \u escapes and errors
        }
        // After an escape, the next stretch starts past the escaped character.
        run = ++p_;
    }
}

bool FastJsonReader::_number(Json& out) {
    const char* start = p_;
    const bool negative = p_ < end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ >= end_) return false;
    const char* digits = p_;
    // A leading zero takes only that digit, so [012] fails when the '1' is found where a ',' or
    // ']' must be.
    if (*p_ == '0') {
        ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
        while (p_ < end_ && is_digit(*p_)) ++p_;
    } else {
        return false;
    }
    const char* digits_end = p_;
    bool decimal = false;
    if (p_ < end_ && *p_ == '.') {
        decimal = true;
        const char* fraction = ++p_;
        while (p_ < end_ && is_digit(*p_)) ++p_;
        if (p_ == fraction) return false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        decimal = true;
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        const char* exponent = p_;
        while (p_ < end_ && is_digit(*p_)) ++p_;
        if (p_ == exponent) return false;
    }
    if (!decimal) {
        // Eighteen digits reach at most 999,999,999,999,999,999, below 2^63, so both the value and
        // its negation fit in 64 bits.
        if (digits_end - digits > 18) return false;  // may not fit: the full parser decides
        std::uint64_t value = 0;
        for (const char* d = digits; d < digits_end; ++d) value = value * 10 + static_cast<std::uint64_t>(*d - '0');
        if (negative) {
            // "-0" reads as the integer 0.
            out = -static_cast<std::int64_t>(value);
        } else {
            out = value;
        }
        return true;
    }
    double value = 0;
    // Parsing begins at start, so the sign is included.
    const auto [end, error] = std::from_chars(start, p_, value);
    // An out-of-range value such as 1e400 fails here.
    if (error != std::errc() || end != p_ || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool FastJsonReader::_word(std::string_view word) {
    // The word is compared only when enough bytes remain, so "tru" at the end of the text fails
    // without reading past end_.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
}

}  // namespace vd
