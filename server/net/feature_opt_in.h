#pragma once
// The protocol additions one connection has asked for. The server lists what it speaks under
// "features" in "enter_game_ok"; a client that speaks some of them answers with one
// "client_features" line. Only then does the connection receive addition messages and may send
// addition requests: a client that never answers sees the base protocol alone.
#include "common/json_util.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

class FeatureOptIn {
public:
    // The additions this server speaks, in the order "enter_game_ok" lists them.
    static constexpr std::array<std::string_view, 8> OFFERED = {"vitals", "death", "rewards", "potions", "chat",
                                                                "travel", "shop", "swings"};
    // A "client_features" list is read up to this many entries; longer names are skipped.
    static constexpr std::size_t MAX_ENTRIES = 32;
    static constexpr std::size_t MAX_NAME_BYTES = 32;

    // The "features" array of "enter_game_ok".
    static Json offered_json();

    // Takes the "features" of a "client_features" message: the names this server offers are
    // kept, anything else is ignored. A list that is not an array opts in to nothing. Only the
    // first answer after a reset counts: the rules a character plays by do not change mid-stay.
    // True when this answer was taken.
    bool accept(const Json& message);
    // Back to the base protocol (a new login, or a new entry into the world).
    void reset() {
        names_.clear();
        answered_ = false;
    }

    bool has(std::string_view name) const;
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
    bool answered_ = false;
};

}  // namespace vd
