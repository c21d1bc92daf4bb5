#pragma once
// The protocol additions both sides speak. A server that has additions lists their names under
// "features" in "enter_game_ok"; the client keeps the names it supports too, in the server's order,
// and tells the server once with a "client_features" line. A server that lists nothing never sees
// that line, and the client then sends and expects nothing beyond the base protocol.
#include "common/json_util.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

class ServerFeatures {
public:
    // The additions this client speaks.
    static constexpr std::array<std::string_view, 8> SUPPORTED = {"vitals", "death", "rewards", "potions", "chat",
                                                                  "travel", "shop", "swings"};
    // A "features" array longer than this is read up to here; longer names are skipped.
    static constexpr std::size_t MAX_ENTRIES = 32;
    static constexpr std::size_t MAX_NAME_BYTES = 32;

    ServerFeatures() = default;

    // The features of an "enter_game_ok" reply that this client supports. Anything malformed in
    // "features" is skipped with one printed line; unknown names are ignored silently.
    static ServerFeatures from_enter_reply(const Json& reply);

    bool has(std::string_view name) const;
    bool empty() const { return names_.empty(); }
    const std::vector<std::string>& names() const { return names_; }

    // {"action": "client_features", "features": [...]}, or nothing when no feature is shared.
    std::optional<Json> client_message() const;

private:
    std::vector<std::string> names_;
};

}  // namespace vd
