/*
 * Holds custom properties as a list in insertion order with typed accessors. The get_* reads
 * accept only the stored variant type. flag and amount fall back to parsing a text value. The *_or
 * helpers return the fallback whenever the matching get_* read gives nothing.
 */
#include "common/tmx_properties.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vd {

void TmxProperties::set(TmxProperty property) {
    // A linear search keeps file order: a repeated name is overwritten in place instead of moving
    // to the end.
    for (auto& p : items_) {
        if (p.name == property.name) {
            p = std::move(property);
            return;
        }
    }
    items_.push_back(std::move(property));
}

const TmxProperty* TmxProperties::find(std::string_view name) const {
    for (const auto& p : items_)
        if (p.name == name) return &p;
    return nullptr;
}

std::optional<bool> TmxProperties::get_bool(std::string_view name) const {
    const TmxProperty* p = find(name);
    if (!p || !std::holds_alternative<bool>(p->value)) return std::nullopt;
    return std::get<bool>(p->value);
}

std::optional<long long> TmxProperties::get_integer(std::string_view name) const {
    const TmxProperty* p = find(name);
    if (!p || !std::holds_alternative<long long>(p->value)) return std::nullopt;
    return std::get<long long>(p->value);
}

std::optional<double> TmxProperties::get_number(std::string_view name) const {
    const TmxProperty* p = find(name);
    if (!p) return std::nullopt;
    if (std::holds_alternative<double>(p->value)) return std::get<double>(p->value);
    // Only an "int" converts; an "object" property also holds a long long, but it is an id and not
    // a number.
    if (p->type == "int" && std::holds_alternative<long long>(p->value))
        return static_cast<double>(std::get<long long>(p->value));
    return std::nullopt;
}

std::optional<std::string> TmxProperties::get_string(std::string_view name) const {
    const TmxProperty* p = find(name);
    // A "class" property holds an empty string, so it is excluded by type rather than read as
    // empty text.
    if (!p || p->type == "class" || !std::holds_alternative<std::string>(p->value)) return std::nullopt;
    return std::get<std::string>(p->value);
}

std::optional<bool> TmxProperties::flag(std::string_view name) const {
    if (auto value = get_bool(name)) return value;
    const std::optional<std::string> text = get_string(name);
    if (!text) return std::nullopt;
    std::string lower = *text;
    // Lowercases the text so that "True" and "FALSE" match. The unsigned char cast keeps bytes
    // above 127 within the range tolower accepts.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

std::optional<double> TmxProperties::amount(std::string_view name) const {
    if (auto value = get_number(name)) return value;
    const std::optional<std::string> text = get_string(name);
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    // The whole text must be consumed: "2.5" gives 2.5, but "2.5m" stops at "m" and is rejected.
    // "inf" and "nan" parse but fail isfinite.
    if (end != text->c_str() + text->size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool TmxProperties::bool_or(std::string_view name, bool fallback) const {
    return get_bool(name).value_or(fallback);
}

long long TmxProperties::integer_or(std::string_view name, long long fallback) const {
    return get_integer(name).value_or(fallback);
}

double TmxProperties::number_or(std::string_view name, double fallback) const {
    return get_number(name).value_or(fallback);
}

std::string TmxProperties::string_or(std::string_view name, const std::string& fallback) const {
    return get_string(name).value_or(fallback);
}

}  // namespace vd
