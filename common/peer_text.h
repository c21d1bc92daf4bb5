#pragma once
// What a peer sends, made safe to use: text for printed lines, UTF-8, JSON nesting, and numbers
// written the way they read.
#include "common/json_util.h"

#include <string>
#include <string_view>

namespace vd {

// Text from a peer made harmless for one printed line: control characters (C0, DEL and C1) become '?'
// and bytes that are not UTF-8 become U+FFFD, so it can neither break the line nor drive the terminal.
std::string printable(std::string_view text);

// True when `text` is well-formed UTF-8 (no over-long forms, surrogates or values past U+10FFFF).
bool valid_utf8(std::string_view text);

// Parses one JSON text like Json::parse, but throws as soon as arrays and objects nest deeper than
// `max_depth` levels: such a value is never built (copying, printing or destroying it would recurse
// as deep).
Json parse_nested_at_most(std::string_view text, int max_depth);

// How deep a message of the protocol may nest, on either side: its messages need a handful of levels.
constexpr int MAX_MESSAGE_NESTING = 64;

// A number as JSON: an integer when it is a whole number (12, not 12.0), a real otherwise.
Json number_json(double value);

}  // namespace vd
