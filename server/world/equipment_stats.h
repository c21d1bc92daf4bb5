#pragma once
// What a character's worn items add to its stats. Every numeric entry of every worn item's "stats"
// adds to the stat of that key, the way the status window sums them, so that combat uses the
// totals the player sees: base value plus the worn items' bonus.
#include "common/json_util.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vd {

// The worn weapon's reach and damage (bare hands: 100 px, no damage).
struct WeaponInfo {
    double attack_range = 100;
    double damage = 0;
    std::optional<std::string> item_id;
};

class EquipmentStats {
public:
    // Adds one worn item's "stats" object; entries that are not numbers add nothing.
    void add_item(const Json& item_stats);
    // The sum of the worn items' entries for a stat key (0 without any).
    double bonus(std::string_view key) const;
    // The character's own value of the stat (0 when absent or not a number) plus the bonus.
    double total(const Json& base_stats, const char* key) const;

    WeaponInfo weapon;

private:
    std::map<std::string, double, std::less<>> bonuses_;
};

}  // namespace vd
