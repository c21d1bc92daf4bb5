/*
 * Sums the numeric entries of worn items' stats by key and adds that sum to a character's own
 * value.
 */
#include "server/world/equipment_stats.h"

namespace vd {

void EquipmentStats::add_item(const Json& item_stats) {
    if (!item_stats.is_object()) return;
    for (const auto& [key, value] : item_stats.items()) {
        if (!value.is_number()) continue;
        bonuses_[key] += value.get<double>();
    }
}

double EquipmentStats::bonus(std::string_view key) const {
    // The transparent std::less<> lets the lookup take the string_view without building a string.
    auto it = bonuses_.find(key);
    return it == bonuses_.end() ? 0.0 : it->second;
}

double EquipmentStats::total(const Json& base_stats, const char* key) const {
    return number_or(base_stats, key, 0) + bonus(key);
}

}  // namespace vd
