#pragma once
// Typed reads of JSON fields: a field of the wrong type counts as absent and yields the default.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vd {

using Json = nlohmann::ordered_json;

// The field `key` of `obj`, or nullptr when obj is not an object or lacks the key.
const Json* find_field(const Json& obj, const char* key);

std::optional<double> get_number(const Json& obj, const char* key);
std::optional<long long> get_integer(const Json& obj, const char* key);
std::optional<std::string> get_string(const Json& obj, const char* key);
std::optional<bool> get_bool(const Json& obj, const char* key);

double number_or(const Json& obj, const char* key, double fallback);
long long integer_or(const Json& obj, const char* key, long long fallback);
std::string string_or(const Json& obj, const char* key, const std::string& fallback);
bool bool_or(const Json& obj, const char* key, bool fallback);

// The object (or array) under `key`, or an empty object (array) when absent or of another type.
Json object_or_empty(const Json& obj, const char* key);
Json array_or_empty(const Json& obj, const char* key);

// A real number as the shortest text that reads back the same, with at least one decimal: 0.57, 1.0.
std::string format_real(double value);

// A JSON value as it reads in printed lines: strings bare, everything else as compact JSON.
std::string to_display(const Json& value);

}  // namespace vd
