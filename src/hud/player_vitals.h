#pragma once
// The local player's hit points (and mana) as the server states them in "player_vitals" and
// "player_respawn". Values are bounded before use: a message with a missing, negative, unbounded
// or non-finite value is malformed and changes nothing.
#include "common/json_util.h"

#include <optional>

namespace vd {

class PlayerVitals {
public:
    static constexpr double MAX_VALUE = 1.0e9;

    // The vitals of a message's "data"; nothing when "hp" or "max_hp" is malformed. "mp" and
    // "max_mp" count only as a valid pair. Hit points above the maximum are shown as the maximum.
    static std::optional<PlayerVitals> from_data(const Json& data);

    double hp = 0;
    double max_hp = 1;
    std::optional<double> mp;
    std::optional<double> max_mp;
};

}  // namespace vd
