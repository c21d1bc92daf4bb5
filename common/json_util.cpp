/*
 * Typed reads of fields from a parsed JSON object, all built on find_field. Each get_ reader
 * returns nothing unless the field exists and has the asked type, and each _or reader puts its
 * fallback in place of that nothing. format_real and to_display render values for printed lines,
 * and to_display passes peer text through printable.
 */
#include "common/json_util.h"

#include "common/peer_text.h"

#include <charconv>
#include <cmath>

namespace vd {

const Json* find_field(const Json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    // The pointer refers into obj, so it stays usable only while obj lives unchanged.
    return it == obj.end() ? nullptr : &*it;
}

std::optional<double> get_number(const Json& obj, const char* key) {
    const Json* v = find_field(obj, key);
    if (!v || !v->is_number()) return std::nullopt;
    double d = v->get<double>();
    // A stored non-finite real counts as absent.
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<long long> get_integer(const Json& obj, const char* key) {
    const Json* v = find_field(obj, key);
    if (!v || !v->is_number()) return std::nullopt;
    if (v->is_number_integer()) return v->get<long long>();
    double d = v->get<double>();
    // A real such as 3.0 is accepted as 3. A real such as 3.5, or one past 9e15, is refused, which
    // keeps the value within the range where doubles hold every integer exactly.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
    return static_cast<long long>(d);
}

std::optional<std::string> get_string(const Json& obj, const char* key) {
    const Json* v = find_field(obj, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<bool> get_bool(const Json& obj, const char* key) {
    const Json* v = find_field(obj, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

double number_or(const Json& obj, const char* key, double fallback) {
    return get_number(obj, key).value_or(fallback);
}
long long integer_or(const Json& obj, const char* key, long long fallback) {
    return get_integer(obj, key).value_or(fallback);
}
std::string string_or(const Json& obj, const char* key, const std::string& fallback) {
    return get_string(obj, key).value_or(fallback);
}
bool bool_or(const Json& obj, const char* key, bool fallback) {
    return get_bool(obj, key).value_or(fallback);
}

Json object_or_empty(const Json& obj, const char* key) {
    const Json* v = find_field(obj, key);
    // The object found is returned as a copy, so changes to the result leave obj untouched.
    return (v && v->is_object()) ? *v : Json::object();
}

Json array_or_empty(const Json& obj, const char* key) {
    const Json* v = find_field(obj, key);
    return (v && v->is_array()) ? *v : Json::array();
}

std::string format_real(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buf[64];
    // std::to_chars without a format gives the shortest text that reads back the same; 64 bytes
    // hold any double.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, res.ptr);
    // A bare integer form such as "1" becomes "1.0", while text with a point or an exponent such
    // as "0.57" or "1e+20" stays as it is.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

std::string to_display(const Json& value) {
    // Values come from peers: made harmless for a printed line.
    if (value.is_string()) return printable(value.get_ref<const std::string&>());
    if (value.is_number_float()) return format_real(value.get<double>());
    // The replace handler puts a substitute in place of invalid UTF-8 inside strings instead of
    // letting dump throw.
    return printable(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace vd
