#pragma once
// Custom properties of a map, layer, object, tileset or tile, with the types they were declared with.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vd {

struct TmxProperty {
    std::string name;
    // As declared: "string" (also when the type is left out), "bool", "int", "float", "color", "file",
    // "object" or "class".
    std::string type = "string";
    // bool for "bool"; long long for "int" and "object"; double for "float"; the text for the others
    // (a "class" property keeps no value).
    std::variant<bool, long long, double, std::string> value = std::string();
};

class TmxProperties {
public:
    // Adds a property, replacing one of the same name.
    void set(TmxProperty property);

    const TmxProperty* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }

    // Typed reads: a property of another type counts as absent.
    std::optional<bool> get_bool(std::string_view name) const;            // "bool" only
    std::optional<long long> get_integer(std::string_view name) const;    // "int" and "object"
    std::optional<double> get_number(std::string_view name) const;        // "int" or "float"
    std::optional<std::string> get_string(std::string_view name) const;   // "string", "color", "file"

    // Reads that also take the value written as text, as map editors sometimes save it: a "bool" or
    // the text "true"/"false" (any case); an "int", a "float" or text that holds a finite number.
    std::optional<bool> flag(std::string_view name) const;
    std::optional<double> amount(std::string_view name) const;

    bool bool_or(std::string_view name, bool fallback) const;
    long long integer_or(std::string_view name, long long fallback) const;
    double number_or(std::string_view name, double fallback) const;
    std::string string_or(std::string_view name, const std::string& fallback) const;

    // In file order.
    const std::vector<TmxProperty>& all() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<TmxProperty> items_;
};

}  // namespace vd
