#pragma once
// Every kind of item: name, description, grade, stats, requirements, value, type and icon path.
#include "common/json_util.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vd {

struct ItemDef {
    std::string item_id;
    std::string item_type;            // "weapon", "helmet", "chest", "ring", "potion", ...
    Json seed_data = Json::object();  // name, description, grade, stats, requirements, value, image_path
    std::optional<double> max_durability;
    bool stackable = false;

    std::string name() const { return string_or(seed_data, "name", item_id); }
};

struct StartingItem {
    std::string item_id;
    int quantity = 1;
    bool equip = false;
};

class ItemCatalogue {
public:
    static constexpr int MAX_STACK = 99;

    // Reads the catalogue file; throws std::runtime_error on a file that cannot be used.
    static ItemCatalogue load(const std::string& path);
    static ItemCatalogue from_json(const Json& doc);

    const ItemDef* find(const std::string& item_id) const;
    const std::vector<StartingItem>& starting_items() const { return starting_; }
    std::size_t size() const { return items_.size(); }

private:
    std::unordered_map<std::string, ItemDef> items_;
    std::vector<StartingItem> starting_;
};

}  // namespace vd
