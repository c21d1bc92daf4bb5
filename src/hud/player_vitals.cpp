/*
 * Reads the local player's hit points and optional mana from a message's data object, rejecting
 * any value that is missing, non-finite, negative or above MAX_VALUE, and clamping current values
 * to their maxima.
 */
#include "hud/player_vitals.h"

#include <algorithm>
#include <cmath>

namespace vd {

namespace {

// A key that is absent, non-numeric, NaN, infinite, below 0 or above 1e9 all give nothing, so
// callers treat each of these alike as malformed.
std::optional<double> bounded(const Json& data, const char* key) {
    const std::optional<double> v = get_number(data, key);
    if (!v || !std::isfinite(*v) || *v < 0 || *v > PlayerVitals::MAX_VALUE) return std::nullopt;
    return v;
}

}  // namespace

std::optional<PlayerVitals> PlayerVitals::from_data(const Json& data) {
    const std::optional<double> hp = bounded(data, "hp");
    const std::optional<double> max_hp = bounded(data, "max_hp");
    // A zero maximum is refused here, which keeps any later hp / max_hp ratio from dividing by
    // zero.
    if (!hp || !max_hp || *max_hp <= 0) return std::nullopt;
    PlayerVitals vitals;
    vitals.max_hp = *max_hp;
    vitals.hp = std::min(*hp, *max_hp);
    const std::optional<double> mp = bounded(data, "mp");
    const std::optional<double> max_mp = bounded(data, "max_mp");
    // Mana is taken only as a complete pair with a positive maximum; otherwise both stay empty
    // while the hit points are still returned.
    if (mp && max_mp && *max_mp > 0) {
        vitals.max_mp = *max_mp;
        vitals.mp = std::min(*mp, *max_mp);
    }
    return vitals;
}

}  // namespace vd
